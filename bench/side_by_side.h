// The side by side benchmark's lines in the summary: the program's CPU against an empty GLUT
// program's, idle and driving, and the frames of its first drive.
#pragma once

void PrintSideBySideSummary();
