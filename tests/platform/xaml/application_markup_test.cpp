// Markup read from a resource module for each control loaded from it: a
// source loaded again builds a tree of its own, and follows the bytes the
// module holds now.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application_test_classes.h"

namespace {

using namespace test_classes;

constexpr uintptr_t kModule = 0x3A7C;
constexpr uint16_t kId = 1;

class Markup : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(XamlInitialize());
        ASSERT_EQ(XamlGetApplication(&app_), S_OK);
    }
    static std::vector<uint8_t> Packed(const std::string& text) {
        return PackXamlResource(
            UserControl("<Grid x:Name=\"grdHeld\"><TextBlock x:Name=\"txtHeld\" Text=\"" + text + "\"/></Grid>"));
    }
    // The module's one markup resource, in bytes the test may overwrite.
    void Hold(const std::string& text) {
        bytes_ = Packed(text);
        ASSERT_FALSE(bytes_.empty());
        table_ = {kXamlMarkupType, kId, "Held", bytes_.data(), bytes_.size()};
        ASSERT_EQ(app_->AddResourceModule(kModule, &table_, 1), S_OK);
    }
    // Another text whose packed bytes are as long, written in their place.
    std::string Overwrite() {
        for (const char* text : {"omega", "delta", "gamma", "sigma", "kappa", "theta", "lambd", "zzzzz"}) {
            const std::vector<uint8_t> next = Packed(text);
            if (next.size() != bytes_.size() || next == bytes_) continue;
            std::copy(next.begin(), next.end(), bytes_.begin());
            return text;
        }
        return "";
    }
    // A control loaded from the module, and its text element.
    XRPtr<IXRTextBlock> Load(XRPtr<IXRCustomUserControlBase>& control) {
        control = XRPtr<IXRCustomUserControlBase>(new IXRCustomUserControlBase("Held"));
        XRXamlSource source{kXRXamlSourceResource, kModule, u"SLWE_XAML", kId};
        EXPECT_EQ(app_->LoadXamlSourceIntoControl(&source, control.Get()), S_OK) << app_->LastError();
        XRPtr<IXRTextBlock> text;
        control->FindName("txtHeld", &text);
        return text;
    }
    static std::u16string Text(const XRPtr<IXRTextBlock>& text) {
        std::u16string value;
        if (text) text->GetText(&value);
        return value;
    }

    XRPtr<IXRApplication> app_;
    std::vector<uint8_t> bytes_;
    XamlResourceEntry table_{};
};

TEST_F(Markup, ASourceLoadedAgainBuildsATreeOfItsOwn) {
    Hold("first");
    XRPtr<IXRCustomUserControlBase> one, two;
    XRPtr<IXRTextBlock> a = Load(one), b = Load(two);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.Get(), b.Get());
    a->SetText(u"changed");
    EXPECT_EQ(Text(b), u"first");
}

TEST_F(Markup, ASourceLoadedAgainFollowsTheBytesItsModuleHoldsNow) {
    Hold("alpha");
    XRPtr<IXRCustomUserControlBase> before, after;
    EXPECT_EQ(Text(Load(before)), u"alpha");
    const std::string next = Overwrite();  // the same place, the same length
    ASSERT_FALSE(next.empty());
    EXPECT_EQ(Text(Load(after)), std::u16string(next.begin(), next.end()));
}

}  // namespace
