// Arguments echoed in one-line messages: quoted, with control characters shown
// escaped, so that a message stays one line and sends nothing to the terminal.
#pragma once

#include <string>
#include <string_view>

namespace host {

// 'text', with control characters (C0, DEL, C1) and bytes that are not UTF-8
// written as \xHH; printable UTF-8 stays as it is.
std::string Quoted(std::string_view text);

// The extension of a path's last component, lower-cased, with its dot
// (".gif"); empty when the name has none.
std::string FileExtension(std::string_view path);

}  // namespace host
