#pragma once
// The application's built-in resources (the logo) live in a static library:
// they must be registered before use.

namespace vt27 {

void InitAppResources();

}  // namespace vt27
