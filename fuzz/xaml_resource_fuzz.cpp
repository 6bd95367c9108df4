// Feeds arbitrary bytes to the markup loader's three steps: the resource
// unpacker, the parser and the schema check. None may crash or read outside
// its input; a packed text always unpacks to itself; a refused tree always
// says why, as FILE:LINE: message.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/xaml/xaml_markup.h"
#include "platform/xaml/xaml_resource.h"
#include "platform/xaml/xaml_schema.h"

namespace {

const char kSource[] = "fuzz.xaml";

void Check(bool condition, const char* what) {
    if (condition) return;
    fprintf(stderr, "xaml_resource_fuzz: %s\n", what);
    abort();
}

bool IsKnownClass(const std::string& name) { return name == "Status" || name == "Bargraph"; }

void CheckMarkup(const std::string& text) {
    XamlNode root;
    std::string error;
    if (!ParseXamlMarkup(text, kSource, &root, &error)) {
        Check(error.rfind(std::string(kSource) + ":", 0) == 0, "a parse error without the file's name");
        return;
    }
    std::vector<std::string> errors;
    const bool valid = ValidateXamlTree(root, kSource, IsKnownClass, &errors);
    Check(valid == errors.empty(), "the verdict and the errors disagree");
    for (const std::string& message : errors) {
        const size_t digits = strlen(kSource) + 1;
        Check(message.rfind(std::string(kSource) + ":", 0) == 0 && message.size() > digits &&
                  isdigit(static_cast<unsigned char>(message[digits])),
              "an error without FILE:LINE");
    }
}

// The next input byte, 0 once the input is used up.
struct Reader {
    const uint8_t* data;
    size_t size;
    uint8_t Next() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
};

// The attributes an element of this name may carry, plus a few it may not.
std::vector<std::string> AttributePool(const std::string& element) {
    std::vector<std::string> pool = {"x:Name", "Name", "x:Key", "Grid.Row", "Canvas.Left", "Bogus", "xmlns:x"};
    const XamlElementSchema* row = FindXamlElementSchema(element.rfind("QES:", 0) == 0 ? "UserControl" : element);
    for (; row; row = row->base ? FindXamlElementSchema(row->base) : nullptr) {
        pool.insert(pool.end(), row->attributes.begin(), row->attributes.end());
    }
    return pool;
}

// Well-formed markup built from the schema's own names, so that the bytes
// steer the checks rather than the XML syntax.
void Element(Reader& in, int depth, const std::string& parent, std::string& out) {
    size_t count = 0;
    const XamlElementSchema* rows = XamlElementSchemaRows(&count);
    const uint8_t pick = in.Next();
    std::string name;
    if (!parent.empty() && pick % 4 == 0) {
        const std::vector<std::string> properties = AttributePool(parent);
        name = parent + "." + properties[in.Next() % properties.size()];
    } else {
        const char* const extra[] = {"QES:Status", "QES:Inconnu", "Unknown"};
        const size_t index = in.Next() % (count + 3);
        name = index < count ? rows[index].name : extra[index - count];
    }
    out += "<" + name;
    const std::vector<std::string> attributes = AttributePool(name);
    const char* const values[] = {"a", "b", "1"};
    for (int k = in.Next() % 4; k > 0; --k) {
        out += " " + attributes[in.Next() % attributes.size()] + "=\"" + values[in.Next() % 3] + "\"";
    }
    const int children = depth < 8 ? in.Next() % 4 : 0;
    if (children == 0 && in.Next() % 2 == 0) {
        out += "/>";
        return;
    }
    out += ">";
    if (in.Next() % 4 == 0) out += "text";
    const std::string owner = name.find('.') == std::string::npos ? name : parent;
    for (int k = 0; k < children; ++k) Element(in, depth + 1, owner, out);
    out += "</" + name + ">";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 4;
    const uint8_t* body = data + 1;
    const size_t bodySize = size - 1;
    std::string text;
    std::string error;
    if (mode == 0) {
        // The bytes as a whole resource.
        if (UnpackXamlResource(body, bodySize, &text, &error)) CheckMarkup(text);
    } else if (mode == 1 && bodySize >= 4) {
        // A good magic and the input's inflated size before an arbitrary stream,
        // so that most inputs reach zlib.
        std::vector<uint8_t> resource(kXamlResourceMagic, kXamlResourceMagic + 8);
        resource.insert(resource.end(), body, body + 4);
        const uint32_t deflated = static_cast<uint32_t>(bodySize - 4);
        for (int i = 0; i < 4; ++i) resource.push_back(static_cast<uint8_t>(deflated >> (8 * i)));
        resource.insert(resource.end(), body + 4, body + bodySize);
        if (UnpackXamlResource(resource.data(), resource.size(), &text, &error)) CheckMarkup(text);
    } else if (mode == 2) {
        Reader in{body, bodySize};
        std::string markup;
        Element(in, 0, "", markup);
        CheckMarkup(markup);
    } else {
        // The bytes as markup, and through the packer's format and back.
        const std::string markup(reinterpret_cast<const char*>(body), bodySize);
        CheckMarkup(markup);
        const std::vector<uint8_t> packed = PackXamlResource(markup);
        const bool unpacked = UnpackXamlResource(packed.data(), packed.size(), &text, &error);
        Check(unpacked == !markup.empty(), "a packed text did not unpack");
        Check(!unpacked || text == markup, "a packed text unpacked to another");
    }
    return 0;
}
