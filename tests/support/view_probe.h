// Where the current OpenGL projection and viewport put world points, for checking the shell's
// view against its pixel-to-world mapping.
#pragma once

#include <box2d/box2d.h>

namespace testing_support {

// The window pixel, from the top-left of the current window, at which the current projection
// (with an identity model-view) and viewport place a world point.
b2Vec2 ProjectedPixel(b2Vec2 world);

// Whether the projection matrix is the identity, as a test loads it to see whether anything
// re-applies the view.
bool ProjectionIsIdentity();
void LoadIdentityProjection();

}  // namespace testing_support
