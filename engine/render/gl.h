#pragma once
// OpenGL 3.3 core entry points. libOpenGL (glvnd) exports every core function and routes it to
// whichever context is current, EGL or SDL alike, so no loader table is needed.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
