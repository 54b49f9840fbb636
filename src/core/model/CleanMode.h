#pragma once
// Whether a clean changes anything: a preview runs the clean's own checks and reads and says
// what it would do; an apply does it. The one switch of the clean's sinks and the keep list's
// stores.

namespace sweepora {

enum class CleanMode { Preview, Apply };

} // namespace sweepora
