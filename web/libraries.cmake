# The libraries of the browser build, compiled for WebAssembly from Debian's source packages,
# which `scripts/install-deps.sh --web` unpacks into KESTOVER_WEB_SOURCES. Built once in the
# build tree like the project's own files, so a rebuild of the page leaves them alone.
#
# Defines what the desktop build finds installed: box2d::box2d, PkgConfig::IMGUI (with the GLUT,
# OpenGL2 and OpenGL3 backends, as Debian's libimgui-dev has them) and the GL and GLUT targets,
# which are emscripten's own.
set(KESTOVER_WEB_SOURCES "${CMAKE_BINARY_DIR}/deps" CACHE PATH
    "Folder with Box2D's and Dear ImGui's unpacked source packages (box2d/, imgui/)")
foreach(part box2d/CMakeLists.txt imgui/imgui.cpp)
    if(NOT EXISTS "${KESTOVER_WEB_SOURCES}/${part}")
        message(FATAL_ERROR "${KESTOVER_WEB_SOURCES}/${part} is missing: "
            "scripts/install-deps.sh --web ${KESTOVER_WEB_SOURCES} unpacks the source packages")
    endif()
endforeach()

# Box2D's timer picks its clock by platform and has none for emscripten, where it would read 0
# and the profile would show zeros. The emscripten branch added here reads emscripten_get_now,
# which is finer than emscripten's millisecond gettimeofday. The header takes the same branch as
# Linux, since the class layout (and so every file including it) depends on the choice.
set(timer_header "${KESTOVER_WEB_SOURCES}/box2d/include/box2d/b2_timer.h")
set(timer_source "${KESTOVER_WEB_SOURCES}/box2d/src/common/b2_timer.cpp")
set(linux_branch "#elif defined(__linux__) || defined (__APPLE__)")
file(READ "${timer_header}" header)
if(NOT header MATCHES "__EMSCRIPTEN__")
    string(REPLACE "${linux_branch}" "${linux_branch} || defined(__EMSCRIPTEN__)" header
        "${header}")
    file(WRITE "${timer_header}" "${header}")
endif()
file(READ "${timer_source}" source)
if(NOT source MATCHES "__EMSCRIPTEN__")
    string(REPLACE "${linux_branch}" "#elif defined(__EMSCRIPTEN__)

#include <emscripten.h>

b2Timer::b2Timer()
{
    Reset();
}

void b2Timer::Reset()
{
    // Whole microseconds in the member the Linux branch keeps them in.
    m_start_usec = static_cast<unsigned long long>(emscripten_get_now() * 1000.0);
}

float b2Timer::GetMilliseconds() const
{
    return static_cast<float>(emscripten_get_now() - 0.001 * m_start_usec);
}

${linux_branch}" source "${source}")
    file(WRITE "${timer_source}" "${source}")
endif()

set(BOX2D_BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_TESTBED OFF CACHE BOOL "" FORCE)
set(BOX2D_BUILD_DOCS OFF CACHE BOOL "" FORCE)
add_subdirectory("${KESTOVER_WEB_SOURCES}/box2d" "${CMAKE_BINARY_DIR}/box2d" EXCLUDE_FROM_ALL)
add_library(box2d::box2d ALIAS box2d)

set(imgui "${KESTOVER_WEB_SOURCES}/imgui")
add_library(kestover_imgui STATIC
    ${imgui}/imgui.cpp
    ${imgui}/imgui_draw.cpp
    ${imgui}/imgui_tables.cpp
    ${imgui}/imgui_widgets.cpp
    ${imgui}/backends/imgui_impl_glut.cpp
    ${imgui}/backends/imgui_impl_opengl2.cpp
    ${imgui}/backends/imgui_impl_opengl3.cpp
)
# The OpenGL3 backend speaks WebGL 1 (OpenGL ES 2); its GLUT backend includes freeglut's header,
# which emscripten's GLUT lacks: a header of the build tree stands for it.
file(WRITE "${CMAKE_BINARY_DIR}/include/GL/freeglut.h"
    "// emscripten's GLUT stands for freeglut in the browser build.\n#pragma once\n#include <GL/glut.h>\n")
target_compile_definitions(kestover_imgui PUBLIC IMGUI_IMPL_OPENGL_ES2)
target_include_directories(kestover_imgui SYSTEM PUBLIC ${imgui} "${CMAKE_BINARY_DIR}/include")
add_library(PkgConfig::IMGUI ALIAS kestover_imgui)

# emscripten links its GL and GLUT itself.
add_library(kestover_web_gl INTERFACE)
add_library(GLUT::GLUT ALIAS kestover_web_gl)
add_library(OpenGL::GL ALIAS kestover_web_gl)
add_library(OpenGL::GLU ALIAS kestover_web_gl)
