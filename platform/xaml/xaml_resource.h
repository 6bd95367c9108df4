// The packed XAML resources: the binary format of one markup resource and the
// resource table that the build compiles into the program.
//
// One markup resource is a 16-byte header followed by a zlib stream (the
// format of zlib's compress2) of the markup's UTF-8 text:
//   bytes 0..7    the magic "QESXAML\0"
//   bytes 8..11   the inflated size, little-endian
//   bytes 12..15  the deflated size (the stream's length), little-endian
// Images are stored as their PNG files' bytes, unpacked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kXamlResourceHeaderSize = 16;
constexpr char kXamlResourceMagic[8] = {'Q', 'E', 'S', 'X', 'A', 'M', 'L', '\0'};
// No markup of the instrument comes near this; a larger size is a corrupt header.
constexpr size_t kXamlResourceMaxSize = 16u * 1024 * 1024;

// Resource types, as the user-control classes and the image loader name them.
constexpr const char* kXamlMarkupType = "SLWE_XAML";    // id from the manifest, name = class name
constexpr const char* kXamlImageType = "XAML_RESOURCE";  // id 0, name = path below resources/

// Header and stream of text; empty when the text is longer than
// kXamlResourceMaxSize.
std::vector<uint8_t> PackXamlResource(const std::string& text);
// Checks the header against the data and the stream against the header;
// false with *error set on any fault, never reading outside [data, data+size).
// Bytes after the stream (padding) are allowed; an empty markup text is not.
bool UnpackXamlResource(const uint8_t* data, size_t size, std::string* text, std::string* error);

struct XamlResourceEntry {
    const char* type;
    uint16_t id;
    const char* name;
    const uint8_t* data;
    size_t size;
};

// Lookups in the compiled table; nullptr when absent. Names match without
// regard to ASCII case, with '/' and '\\' alike and a leading separator
// ignored ("/Images\\Logo.PNG" finds "images/logo.png").
const XamlResourceEntry* FindXamlResource(const char* type, uint16_t id);
const XamlResourceEntry* FindXamlResourceByName(const char* type, const char* name);
size_t XamlResourceCount();
const XamlResourceEntry* XamlResourceAt(size_t index);  // nullptr past the end
// The same name lookup over any table, for tables other than the compiled one.
const XamlResourceEntry* FindXamlResourceByNameIn(const XamlResourceEntry* table, size_t count, const char* type,
                                                  const char* name);

// The compiled table, written by tools/xaml_packer into the build tree:
// kXamlResourceTableCount entries followed by an all-null entry.
extern const XamlResourceEntry kXamlResourceTable[];
extern const size_t kXamlResourceTableCount;
