#pragma once
// Writing a whole file so that nothing is lost: the contents go to a new
// temporary file beside the target (a private name from mkstemp), are
// flushed to the disk and then renamed over the target. A failure leaves
// the old file as it was.

#include <string>
#include <string_view>

bool WriteFileReplacing(const std::string& path, std::string_view contents);
