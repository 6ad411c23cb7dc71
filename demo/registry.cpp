// The tests the shell offers, in the order of the panel's list, ended by a null entry.
#include "demo/kestover.h"
#include "shell/settings.h"

TestEntry g_testEntries[] = {
    {tarvik_Kestover::kName, tarvik_Kestover::Create},
    {nullptr, nullptr},
};
