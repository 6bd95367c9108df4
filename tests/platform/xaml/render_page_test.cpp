// One small page of the instrument's kinds of elements, painted and
// compared with tests/platform/xaml/reference/render_page.png: every channel
// within 16, at most 0.5% of the pixels beyond. QES_UPDATE_REFERENCE=1
// writes the reference from this run instead (look at it before keeping it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/xaml/paint_canvas.h"
#include "platform/xaml/paint_text.h"
#include "platform/xaml/xaml_layout.h"
#include "platform/xaml/xaml_render.h"

namespace {

XRPtr<IXRSolidColorBrush> Colour(uint32_t argb) {
    auto brush = XRMake<IXRSolidColorBrush>();
    brush->color = argb;
    return brush;
}

template <class T>
T* Add(IXRPanel* panel, XRPtr<T> element, XRRect bounds) {
    element->bounds = bounds;
    panel->Children().Add(element.Get());
    return element.Get();
}

// The text of a content control placed as layout would: its measured size,
// centred in the room left of `left` px.
void PlaceCaption(IXRContentControl* control, const char16_t* caption, float left = 0) {
    control->SetContent(caption);
    IXRTextBlock* text = control->contentText.Get();
    const FontSpec font{EffectiveFontFamily(text), EffectiveFontSize(text), EffectiveFontWeight(text)};
    const TextMetrics m = MeasureText(caption, font);
    const XRRect& b = control->bounds;
    const float x = left > 0 ? b.x + left : b.x + (b.width - m.width) / 2;
    text->bounds = {std::round(x), std::round(b.y + (b.height - m.height) / 2), std::ceil(m.width), m.height};
}

XRPtr<IXRGrid> BuildPage() {
    auto page = XRMake<IXRGrid>();
    page->bounds = {0, 0, 320, 200};
    page->background = Colour(0xFF1E2328);

    auto title = Add(page.Get(), XRMake<IXRTextBlock>(), {10, 6, 200, 20});
    title->text = u"Channel A1";
    title->textStyle.foreground = Colour(0xFFF2F4F6);
    title->textStyle.fontSize = 16;
    title->textStyle.fontWeight = 700;

    auto tile = Add(page.Get(), XRMake<IXRBorder>(), {10, 30, 140, 50});
    tile->background = Colour(0xFF2A3037);
    tile->borderBrush = Colour(0xFF3C9FFF);
    tile->borderThickness = {2, 2, 2, 2};
    tile->cornerRadius = {6, 6, 6, 6};
    auto value = XRMake<IXRTextBlock>();
    value->bounds = {14, 38, 132, 34};
    value->text = u"12.345 V";
    value->textAlignment = XRTextAlignment_Right;
    value->textStyle.fontSize = 24;
    value->textStyle.foreground = Colour(0xFF2DB500);
    tile->SetChild(value.Get());

    auto start = Add(page.Get(), XRMake<IXRButton>(), {160, 30, 70, 44});
    PlaceCaption(start, u"Start");
    auto stop = Add(page.Get(), XRMake<IXRButton>(), {240, 30, 70, 44});
    stop->background = Colour(0xFF287ED4);
    stop->textStyle.foreground = Colour(0xFFFFFFFF);
    stop->isPressed = true;
    PlaceCaption(stop, u"Stop");

    auto check = Add(page.Get(), XRMake<IXRCheckBox>(), {10, 88, 140, 28});
    check->isChecked = true;
    PlaceCaption(check, u"Alarm", XamlToggleGlyphRect(check).width + kXamlToggleGlyphGap);
    auto radio = Add(page.Get(), XRMake<IXRRadioButton>(), {160, 88, 150, 28});
    radio->isChecked = true;
    PlaceCaption(radio, u"Fast", XamlToggleGlyphRect(radio).width + kXamlToggleGlyphGap);

    auto slider = Add(page.Get(), XRMake<IXRSlider>(), {10, 122, 140, 28});
    slider->value = 3;
    auto progress = Add(page.Get(), XRMake<IXRProgressBar>(), {160, 130, 150, 12});
    progress->value = 60;

    auto box = Add(page.Get(), XRMake<IXRTextBox>(), {10, 158, 140, 34});
    box->padding = {6, 2, 6, 2};
    box->text = u"250";
    box->selectionStart = 3;
    box->Focus();

    auto trace = Add(page.Get(), XRMake<IXRPolyline>(), {160, 150, 110, 44});
    for (XRPoint p : {XRPoint{0, 30}, XRPoint{20, 10}, XRPoint{40, 36}, XRPoint{60, 4}, XRPoint{80, 24},
                      XRPoint{108, 14}})
        trace->points->Add(&p);
    trace->stroke = Colour(0xFFFFD24A);
    trace->strokeThickness = 2;
    trace->strokeLineJoin = XRPenLineJoin_Round;

    auto led = Add(page.Get(), XRMake<IXREllipse>(), {282, 160, 24, 24});
    led->fill = Colour(0xFFFF0000);
    led->stroke = Colour(0xFF202020);
    led->strokeThickness = 2;
    auto turned = XRMake<IXRRotateTransform>();
    turned->angle = 30;
    auto marker = Add(page.Get(), XRMake<IXRRectangle>(), {290, 6, 20, 12});
    marker->fill = Colour(0xFFAEB6BF);
    marker->renderTransform = turned;
    marker->renderTransformOrigin = {0.5f, 0.5f};
    return page;
}

TEST(RenderPage, MatchesTheReferenceImage) {
    auto page = BuildPage();
    PaintCanvas canvas(320, 200);
    canvas.Clear(0xFF000000);
    XamlRenderTree(page.Get(), canvas);
    ASSERT_TRUE(canvas.Healthy());
    canvas.Flush();

    const std::string path = std::string(QES_RENDER_REFERENCE_DIR) + "/render_page.png";
    const char* update = std::getenv("QES_UPDATE_REFERENCE");
    if (update && std::string(update) == "1") {
        ASSERT_EQ(cairo_surface_write_to_png(canvas.Surface(), path.c_str()), CAIRO_STATUS_SUCCESS);
        std::printf("reference written: %s\n", path.c_str());
        return;
    }
    cairo_surface_t* reference = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(reference), CAIRO_STATUS_SUCCESS)
        << path << " missing: run once with QES_UPDATE_REFERENCE=1";
    ASSERT_EQ(cairo_image_surface_get_width(reference), canvas.Width());
    ASSERT_EQ(cairo_image_surface_get_height(reference), canvas.Height());
    const unsigned char* data = cairo_image_surface_get_data(reference);
    const int stride = cairo_image_surface_get_stride(reference);
    int beyond = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x) {
            const uint32_t want = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const uint32_t got = canvas.PixelAt(x, y);
            for (int shift : {24, 16, 8, 0}) {
                const int d = static_cast<int>((want >> shift) & 0xFF) - static_cast<int>((got >> shift) & 0xFF);
                if (std::abs(d) > 16) {
                    ++beyond;
                    break;
                }
            }
        }
    cairo_surface_destroy(reference);
    EXPECT_LE(beyond, canvas.Width() * canvas.Height() / 200) << "pixels beyond the tolerance";
}

}  // namespace
