#pragma once
// Choice of the user-interface language at start-up.

namespace vt27 {

// 10000 (Japanese) when the system's language is Japanese, 0 otherwise;
// VT27_LANG=en or ja overrides the system; ctrlHeld forces English.
int DetectLanguageOffset(bool ctrlHeld);

}  // namespace vt27
