// The build's own identity, for --version.
#pragma once

namespace app {

// The commit the program was built from (git describe: an abbreviated hash, "-dirty" for a tree
// with changes), or "unknown" outside a clone.
const char* build_commit();

}  // namespace app
