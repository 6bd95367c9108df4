// The four GET endpoints of the HTTP service: the SD card's file tree, the
// current value of every channel, the configuration of every channel and
// the whole setup image as a download. Each builds its complete answer and
// sends it; the JSON bodies are made with Jansson.
#pragma once
#include <jansson.h>

#include <string>

// Endpoint handlers (RestHandler): 0 when the answer went out whole.
int RestGetFileList(int socket, const char* head, const char* body);
int RestGetValues(int socket, const char* head, const char* body);
int RestGetConfig(int socket, const char* head, const char* body);
int RestGetConfigFile(int socket, const char* head, const char* body);

// The bodies' JSON roots, built afresh; null when the setup could not be
// locked in time. RestGetValues keeps the texts of its body between
// requests and sends what the dump of BuildValuesJson's root would be.
json_t* BuildFileListJson(const char* head);
json_t* BuildValuesJson();
json_t* BuildConfigJson();

// Appends one object per entry of the instrument folder to array, folders
// with their own items, files with their link (linkPrefix, then the names
// below the listed root joined by "/") and their icon.
void AddFolderItemsJson(const std::string& folder, const std::string& linkPrefix, json_t* array);
// "http://HOST/FileSystem/" with the host named by the head's "Host: "
// line: at most 19 characters, ending at the ':' of the port or the end of
// the line.
std::string RestLinkPrefix(const char* head);
// The icon of a file by its link.
const char* IconForFileName(const char* link);
// A real as Jansson's dump writes it ("%.17g", then ".0" after a whole
// number and the exponent without '+' or leading zeros), without going
// through printf; null for a value that is not finite. out has room for
// kJsonRealTextSize characters, which may all be written; returns the count
// of the real's text (no terminator).
constexpr size_t kJsonRealTextSize = 32;
size_t FormatJsonReal(double value, char* out);
// An 8-bit text (bytes 0x80 and up as U+0080 to U+00FF) in UTF-8.
std::string Latin1ToUtf8(const char* text);
