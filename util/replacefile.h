#pragma once
// Replacing a file whole: the new text goes to a temporary file beside the
// target, which is renamed over the target once every byte is written.
#include <string>
#include <string_view>

// Writes text to path (a symbolic link is followed, also one whose target
// is not there yet: its target is replaced or made, the link stays).  The new file has mode 0600.  Returns 0, or an errno value;
// failedPath tells which file failed.  On failure the old file is left as
// it was.
int ReplaceFile(const std::string& path, std::string_view text, std::string& failedPath);

// Writes a document the user chose a file for: a new or regular file is
// replaced as above but keeps its mode (a new one gets 0666 less the umask);
// a device, a FIFO or a symbolic link's target is written where it is.
// Returns 0 or an errno value; an old regular file stays as it was on
// failure.
int WriteDocumentFile(const std::string& path, std::string_view text, std::string& failedPath);

// Writes text to a new file of mode 0600 at path, which must not be there
// yet (not even as a link).  Returns 0 or an errno value (EEXIST: the name
// is taken); nothing is left behind on failure.
int CreatePrivateFile(const std::string& path, std::string_view text);
