// Properties by their markup names, as markup attributes and style setters
// give them, and the factory of objects by markup type name.
#include <cstring>
#include <iterator>
#include <type_traits>
#include <string_view>
#include <unordered_map>

#include "platform/xaml/xaml_elements.h"
#include "platform/xaml/xaml_parsed_property.h"

// Names are compared as views of known length: a markup page sets thousands
// of attributes, and each would otherwise measure every name it passes.
using namespace std::string_view_literals;

namespace {

HRESULT Done(bool layout) {
    if (layout) XamlInvalidateLayout();
    else XamlInvalidateVisual();
    return S_OK;
}

bool ParseFloat(const std::string& text, float* value, bool allowAuto) {
    return ParseXamlFloat(text, value) && (allowAuto || !std::isnan(*value));
}

HRESULT SetFloat(const std::string& text, float* field, bool layout, bool allowAuto = false) {
    float v = 0;
    if (!ParseFloat(text, &v, allowAuto)) return E_INVALIDARG;
    *field = v;
    return Done(layout);
}

HRESULT SetInt(const std::string& text, int* field, bool layout) {
    int v = 0;
    if (!ParseXamlInt(text, &v)) return E_INVALIDARG;
    *field = v;
    return Done(layout);
}

HRESULT SetBool(const std::string& text, bool* field, bool layout) {
    bool v = false;
    if (!ParseXamlBool(text, &v)) return E_INVALIDARG;
    *field = v;
    return Done(layout);
}

HRESULT SetThickness(const std::string& text, XRThickness* field, bool layout) {
    XRThickness v;
    if (!ParseXamlThickness(text, &v)) return E_INVALIDARG;
    *field = v;
    return Done(layout);
}

// A colour written as an attribute makes a brush of its own, on every
// object it is set on: page code changes the brushes it gets from elements.
void MakeBrush(XRColor colour, XRPtr<IXRBrush>& field) {
    auto brush = XRMake<IXRSolidColorBrush>();
    brush->color = colour;
    field = XRPtr<IXRBrush>(brush.Get());
}

HRESULT SetBrush(const std::string& text, XRPtr<IXRBrush>& field) {
    XRColor colour = 0;
    if (!ParseXamlColor(text, &colour)) return E_INVALIDARG;
    MakeBrush(colour, field);
    return Done(false);
}

HRESULT SetBrushObject(IXRDependencyObject* value, XRPtr<IXRBrush>& field) {
    auto* brush = dynamic_cast<IXRBrush*>(value);
    if (value && !brush) return E_INVALIDARG;
    field = brush;
    return Done(false);
}

struct EnumName {
    std::string_view name;
    int value;
};

template <size_t N>
bool FindEnum(const std::string& text, const EnumName (&names)[N], int* value) {
    for (const EnumName& n : names) {
        if (text != n.name) continue;
        *value = n.value;
        return true;
    }
    return false;
}

template <class E, size_t N>
HRESULT SetEnum(const std::string& text, const EnumName (&names)[N], E* field, bool layout) {
    int value = 0;
    if (!FindEnum(text, names, &value)) return E_INVALIDARG;
    *field = static_cast<E>(value);
    return Done(layout);
}

const EnumName kVisibility[] = {{"Visible", XRVisibility_Visible}, {"Collapsed", XRVisibility_Collapsed}};
const EnumName kHorizontal[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}, {"Stretch", 3}};
const EnumName kVertical[] = {{"Top", 0}, {"Center", 1}, {"Bottom", 2}, {"Stretch", 3}};
const EnumName kOrientation[] = {{"Vertical", XROrientation_Vertical}, {"Horizontal", XROrientation_Horizontal}};
const EnumName kTextAlignment[] = {{"Left", 0}, {"Center", 1}, {"Right", 2}};
const EnumName kTextWrapping[] = {{"NoWrap", 0}, {"Wrap", 1}};
const EnumName kStretch[] = {{"None", 0}, {"Fill", 1}, {"Uniform", 2}, {"UniformToFill", 3}};
const EnumName kLineCap[] = {{"Flat", 0}, {"Square", 1}, {"Round", 2}, {"Triangle", 0}};
const EnumName kLineJoin[] = {{"Miter", 0}, {"Bevel", 1}, {"Round", 2}};
const EnumName kScrollBar[] = {{"Disabled", 0}, {"Auto", 1}, {"Hidden", 2}, {"Visible", 3}};
const EnumName kClickMode[] = {{"Release", 0}, {"Press", 1}, {"Hover", 2}};
const EnumName kFontStyle[] = {{"Normal", 0}, {"Italic", 1}, {"Oblique", 1}};

bool ParseFontSize(const std::string& text, float* size) { return ParseXamlFloat(text, size) && *size > 0; }

HRESULT SetTextStyle(XRTextStyle* style, const std::string& name, const std::string& value, bool* handled) {
    *handled = true;
    if (name == "FontSize"sv) {
        float v = 0;
        if (!ParseFontSize(value, &v)) return E_INVALIDARG;
        style->fontSize = v;
        return Done(true);
    }
    if (name == "FontWeight"sv) {
        int w = ParseXamlFontWeight(value);
        if (w < 0) return E_INVALIDARG;
        style->fontWeight = w;
        return Done(true);
    }
    if (name == "FontFamily"sv) {
        if (value.empty()) return E_INVALIDARG;
        style->fontFamily = value;
        return Done(true);
    }
    if (name == "FontStyle"sv) {
        int italic = 0;
        HRESULT hr = SetEnum(value, kFontStyle, &italic, true);
        if (SUCCEEDED(hr)) style->italic = italic != 0;
        return hr;
    }
    if (name == "Foreground"sv) return SetBrush(value, style->foreground);
    *handled = false;
    return E_NOTIMPL;
}

}  // namespace

HRESULT IXRDependencyObject::SetPropertyText(const std::string&, const std::string&, XamlLoadContext*) {
    return E_NOTIMPL;
}
HRESULT IXRDependencyObject::SetPropertyObject(const std::string&, IXRDependencyObject*) { return E_NOTIMPL; }

HRESULT IXRBrush::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Opacity"sv) return SetFloat(value, &opacity, false);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRSolidColorBrush::SetPropertyText(const std::string& name, const std::string& value,
                                            XamlLoadContext* context) {
    if (name == "Color"sv) return ParseXamlColor(value, &color) ? Done(false) : E_INVALIDARG;
    return IXRBrush::SetPropertyText(name, value, context);
}

HRESULT IXRGradientStop::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Color"sv) return ParseXamlColor(value, &color) ? Done(false) : E_INVALIDARG;
    if (name == "Offset"sv) return SetFloat(value, &offset, false);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRLinearGradientBrush::SetPropertyText(const std::string& name, const std::string& value,
                                                XamlLoadContext* context) {
    if (name == "StartPoint"sv) return ParseXamlPoint(value, &startPoint) ? Done(false) : E_INVALIDARG;
    if (name == "EndPoint"sv) return ParseXamlPoint(value, &endPoint) ? Done(false) : E_INVALIDARG;
    return IXRBrush::SetPropertyText(name, value, context);
}

HRESULT IXRLinearGradientBrush::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "GradientStops"sv) return AddContentObject(value);
    return IXRBrush::SetPropertyObject(name, value);
}

HRESULT IXRRotateTransform::SetPropertyText(const std::string& name, const std::string& value,
                                            XamlLoadContext* context) {
    if (name == "Angle"sv) return SetFloat(value, &angle, false);
    if (name == "CenterX"sv) return SetFloat(value, &centerX, false);
    if (name == "CenterY"sv) return SetFloat(value, &centerY, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRScaleTransform::SetPropertyText(const std::string& name, const std::string& value,
                                           XamlLoadContext* context) {
    if (name == "ScaleX"sv) return SetFloat(value, &scaleX, false);
    if (name == "ScaleY"sv) return SetFloat(value, &scaleY, false);
    if (name == "CenterX"sv) return SetFloat(value, &centerX, false);
    if (name == "CenterY"sv) return SetFloat(value, &centerY, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRTranslateTransform::SetPropertyText(const std::string& name, const std::string& value,
                                               XamlLoadContext* context) {
    if (name == "X"sv) return SetFloat(value, &x, false);
    if (name == "Y"sv) return SetFloat(value, &y, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRRowDefinition::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Height"sv) return ParseXamlGridLength(value, &height) ? Done(true) : E_INVALIDARG;
    if (name == "MinHeight"sv) return SetFloat(value, &minHeight, true);
    if (name == "MaxHeight"sv) return SetFloat(value, &maxHeight, true);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRColumnDefinition::SetPropertyText(const std::string& name, const std::string& value,
                                             XamlLoadContext* context) {
    if (name == "Width"sv) return ParseXamlGridLength(value, &width) ? Done(true) : E_INVALIDARG;
    if (name == "MinWidth"sv) return SetFloat(value, &minWidth, true);
    if (name == "MaxWidth"sv) return SetFloat(value, &maxWidth, true);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRUIElement::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Visibility"sv) return SetEnum(value, kVisibility, &visibility, true);
    if (name == "Opacity"sv) return SetFloat(value, &opacity, false);
    if (name == "IsHitTestVisible"sv) return SetBool(value, &isHitTestVisible, false);
    if (name == "RenderTransformOrigin"sv)
        return ParseXamlPoint(value, &renderTransformOrigin) ? Done(false) : E_INVALIDARG;
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRUIElement::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "RenderTransform"sv) {
        auto* transform = dynamic_cast<IXRTransform*>(value);
        if (value && !transform) return E_INVALIDARG;
        return SetRenderTransform(transform);
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRFrameworkElement::SetPropertyText(const std::string& name, const std::string& value,
                                             XamlLoadContext* context) {
    if (name == "Width"sv) return SetFloat(value, &width, true, true);
    if (name == "Height"sv) return SetFloat(value, &height, true, true);
    if (name == "MinWidth"sv) return SetFloat(value, &minWidth, true);
    if (name == "MinHeight"sv) return SetFloat(value, &minHeight, true);
    if (name == "MaxWidth"sv) return SetFloat(value, &maxWidth, true);
    if (name == "MaxHeight"sv) return SetFloat(value, &maxHeight, true);
    if (name == "Margin"sv) return SetThickness(value, &margin, true);
    if (name == "HorizontalAlignment"sv) return SetEnum(value, kHorizontal, &horizontalAlignment, true);
    if (name == "VerticalAlignment"sv) return SetEnum(value, kVertical, &verticalAlignment, true);
    if (name == "Tag"sv) {
        tag = Utf8ToUtf16(value);
        return S_OK;
    }
    if (name == "Name"sv || name == "x:Name"sv) return SetName(value.c_str());
    if (name == "Grid.Row"sv || name == "Grid.Column"sv || name == "Grid.RowSpan"sv || name == "Grid.ColumnSpan"sv ||
        name == "Canvas.ZIndex"sv) {
        int v = 0;
        if (!ParseXamlInt(value, &v)) return E_INVALIDARG;
        return SetAttachedProperty(name.c_str(), v);
    }
    if (name == "Canvas.Left"sv || name == "Canvas.Top"sv) {
        float v = 0;
        if (!ParseXamlFloat(value, &v) || std::isnan(v)) return E_INVALIDARG;
        return SetAttachedProperty(name.c_str(), v);
    }
    return IXRUIElement::SetPropertyText(name, value, context);
}

HRESULT IXRFrameworkElement::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Resources"sv) {
        auto* dictionary = dynamic_cast<IXRResourceDictionary*>(value);
        if (!dictionary) return E_INVALIDARG;
        resources = dictionary;
        return S_OK;
    }
    if (name == "Style"sv) {
        auto* s = dynamic_cast<IXRStyle*>(value);
        if (!s) return E_INVALIDARG;
        style = s;
        return s->ApplyTo(this, nullptr);
    }
    return IXRUIElement::SetPropertyObject(name, value);
}

HRESULT IXRPanel::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Background"sv) return SetBrush(value, background);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRPanel::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Background"sv) return SetBrushObject(value, background);
    if (name == "Children"sv) return AddContentObject(value);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRGrid::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "RowDefinitions"sv) return rowDefinitions->AddContentObject(value);
    if (name == "ColumnDefinitions"sv) return columnDefinitions->AddContentObject(value);
    return IXRPanel::SetPropertyObject(name, value);
}

HRESULT IXRStackPanel::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Orientation"sv) return SetEnum(value, kOrientation, &orientation, true);
    return IXRPanel::SetPropertyText(name, value, context);
}

HRESULT IXRBorder::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Background"sv) return SetBrush(value, background);
    if (name == "BorderBrush"sv) return SetBrush(value, borderBrush);
    if (name == "BorderThickness"sv) return SetThickness(value, &borderThickness, true);
    if (name == "Padding"sv) return SetThickness(value, &padding, true);
    if (name == "CornerRadius"sv) return ParseXamlCornerRadius(value, &cornerRadius) ? Done(false) : E_INVALIDARG;
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRBorder::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Background"sv) return SetBrushObject(value, background);
    if (name == "BorderBrush"sv) return SetBrushObject(value, borderBrush);
    if (name == "Child"sv) return AddContentObject(value);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRTextBlock::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Text"sv) {
        text = Utf8ToUtf16(value);
        return Done(true);
    }
    bool handled = false;
    HRESULT hr = SetTextStyle(&textStyle, name, value, &handled);
    if (handled) return hr;
    if (name == "TextAlignment"sv) return SetEnum(value, kTextAlignment, &textAlignment, false);
    if (name == "TextWrapping"sv) return SetEnum(value, kTextWrapping, &textWrapping, true);
    if (name == "LineHeight"sv) return SetFloat(value, &lineHeight, true, true);
    if (name == "Padding"sv) return SetThickness(value, &padding, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRTextBlock::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Foreground"sv) return SetBrushObject(value, textStyle.foreground);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRControl::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    bool handled = false;
    HRESULT hr = SetTextStyle(&textStyle, name, value, &handled);
    if (handled) return hr;
    if (name == "Background"sv) return SetBrush(value, background);
    if (name == "BorderBrush"sv) return SetBrush(value, borderBrush);
    if (name == "BorderThickness"sv) return SetThickness(value, &borderThickness, true);
    if (name == "Padding"sv) return SetThickness(value, &padding, true);
    if (name == "IsEnabled"sv) {
        bool v = true;
        if (!ParseXamlBool(value, &v)) return E_INVALIDARG;
        return SetIsEnabled(v);
    }
    if (name == "HorizontalContentAlignment"sv) return SetEnum(value, kHorizontal, &horizontalContentAlignment, true);
    if (name == "VerticalContentAlignment"sv) return SetEnum(value, kVertical, &verticalContentAlignment, true);
    if (name == "IsTabStop"sv) return SetBool(value, &isTabStop, false);
    if (name == "TabIndex"sv) return SetInt(value, &tabIndex, false);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRControl::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Foreground"sv) return SetBrushObject(value, textStyle.foreground);
    if (name == "Background"sv) return SetBrushObject(value, background);
    if (name == "BorderBrush"sv) return SetBrushObject(value, borderBrush);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRContentControl::SetPropertyText(const std::string& name, const std::string& value,
                                           XamlLoadContext* context) {
    if (name == "Content"sv) return SetContent(Utf8ToUtf16(value).c_str());
    return IXRControl::SetPropertyText(name, value, context);
}

HRESULT IXRContentControl::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Content"sv) {
        auto* element = dynamic_cast<IXRUIElement*>(value);
        if (!element) return E_INVALIDARG;
        return SetContent(element);
    }
    return IXRControl::SetPropertyObject(name, value);
}

HRESULT IXRButtonBase::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "ClickMode"sv) return SetEnum(value, kClickMode, &clickMode, false);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRRepeatButton::SetPropertyText(const std::string& name, const std::string& value,
                                         XamlLoadContext* context) {
    if (name == "Delay"sv) return SetInt(value, &delay, false);
    if (name == "Interval"sv) return SetInt(value, &interval, false);
    return IXRButtonBase::SetPropertyText(name, value, context);
}

HRESULT IXRToggleButton::SetPropertyText(const std::string& name, const std::string& value,
                                         XamlLoadContext* context) {
    if (name == "IsChecked"sv) {
        if (value == "{x:Null}"sv || value == "Null"sv) {
            isChecked.reset();
            return Done(false);
        }
        bool v = false;
        if (!ParseXamlBool(value, &v)) return E_INVALIDARG;
        ApplyChecked(v);
        return S_OK;
    }
    if (name == "IsThreeState"sv) return SetBool(value, &isThreeState, false);
    return IXRButtonBase::SetPropertyText(name, value, context);
}

HRESULT IXRRadioButton::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "GroupName"sv) {
        groupName = value;
        return S_OK;
    }
    return IXRToggleButton::SetPropertyText(name, value, context);
}

HRESULT IXRTextBox::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Text"sv) return SetText(Utf8ToUtf16(value).c_str());
    if (name == "TextAlignment"sv) return SetEnum(value, kTextAlignment, &textAlignment, false);
    if (name == "TextWrapping"sv) return SetEnum(value, kTextWrapping, &textWrapping, true);
    if (name == "MaxLength"sv) return SetInt(value, &maxLength, false);
    if (name == "IsReadOnly"sv) return SetBool(value, &isReadOnly, false);
    if (name == "AcceptsReturn"sv) return SetBool(value, &acceptsReturn, false);
    return IXRControl::SetPropertyText(name, value, context);
}

HRESULT IXRRangeBase::SetPropertyText(const std::string& name, const std::string& text, XamlLoadContext* context) {
    float v = 0;
    bool number = ParseXamlFloat(text, &v) && !std::isnan(v);
    if (name == "Minimum"sv) return number ? SetMinimum(v) : E_INVALIDARG;
    if (name == "Maximum"sv) return number ? SetMaximum(v) : E_INVALIDARG;
    if (name == "Value"sv) return number ? SetValue(v) : E_INVALIDARG;
    if (name == "SmallChange"sv) return SetFloat(text, &smallChange, false);
    if (name == "LargeChange"sv) return SetFloat(text, &largeChange, false);
    return IXRControl::SetPropertyText(name, text, context);
}

HRESULT IXRSlider::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Orientation"sv) return SetEnum(value, kOrientation, &orientation, true);
    if (name == "IsDirectionReversed"sv) return SetBool(value, &isDirectionReversed, false);
    return IXRRangeBase::SetPropertyText(name, value, context);
}

HRESULT IXRProgressBar::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "IsIndeterminate"sv) return SetBool(value, &isIndeterminate, false);
    return IXRRangeBase::SetPropertyText(name, value, context);
}

HRESULT IXRListBoxItem::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "IsSelected"sv) return SetBool(value, &isSelected, false);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRListBox::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "SelectedIndex"sv) {
        int v = 0;
        if (!ParseXamlInt(value, &v)) return E_INVALIDARG;
        // Items may follow the attribute in markup: keep the index until then.
        selectedIndex = v;
        return Done(false);
    }
    return IXRControl::SetPropertyText(name, value, context);
}

HRESULT IXRScrollViewer::SetPropertyText(const std::string& name, const std::string& value,
                                         XamlLoadContext* context) {
    if (name == "HorizontalScrollBarVisibility"sv)
        return SetEnum(value, kScrollBar, &horizontalScrollBarVisibility, true);
    if (name == "VerticalScrollBarVisibility"sv) return SetEnum(value, kScrollBar, &verticalScrollBarVisibility, true);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRImage::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Source"sv) {
        auto bitmap = XRMake<IXRBitmapImage>();
        bitmap->SetUriSource(value.c_str());
        return SetSource(bitmap.Get());
    }
    if (name == "Stretch"sv) return SetEnum(value, kStretch, &stretch, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRImage::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Source"sv) {
        auto* image = dynamic_cast<IXRImageSource*>(value);
        if (!image) return E_INVALIDARG;
        return SetSource(image);
    }
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRShape::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Fill"sv) return SetBrush(value, fill);
    if (name == "Stroke"sv) return SetBrush(value, stroke);
    if (name == "StrokeThickness"sv) return SetFloat(value, &strokeThickness, true);
    if (name == "StrokeDashArray"sv) {
        auto dashes = XRMake<IXRDoubleCollection>();
        if (!ParseXamlDoubleList(value, &dashes->values)) return E_INVALIDARG;
        strokeDashArray = dashes;
        return Done(false);
    }
    if (name == "StrokeStartLineCap"sv) return SetEnum(value, kLineCap, &strokeStartLineCap, false);
    if (name == "StrokeEndLineCap"sv) return SetEnum(value, kLineCap, &strokeEndLineCap, false);
    if (name == "StrokeLineJoin"sv) return SetEnum(value, kLineJoin, &strokeLineJoin, false);
    if (name == "Stretch"sv) return SetEnum(value, kStretch, &stretch, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRShape::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Fill"sv) return SetBrushObject(value, fill);
    if (name == "Stroke"sv) return SetBrushObject(value, stroke);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRRectangle::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "RadiusX"sv) return SetFloat(value, &radiusX, false);
    if (name == "RadiusY"sv) return SetFloat(value, &radiusY, false);
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRLine::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "X1"sv) return SetFloat(value, &x1, true);
    if (name == "Y1"sv) return SetFloat(value, &y1, true);
    if (name == "X2"sv) return SetFloat(value, &x2, true);
    if (name == "Y2"sv) return SetFloat(value, &y2, true);
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRPolyline::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Points"sv) {
        auto list = XRMake<IXRPointCollection>();
        if (!ParseXamlPointList(value, &list->points)) return E_INVALIDARG;
        points = list;
        return Done(true);
    }
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRPolyline::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Points"sv) {
        auto* list = dynamic_cast<IXRPointCollection*>(value);
        if (!list) return E_INVALIDARG;
        return SetPoints(list);
    }
    return IXRShape::SetPropertyObject(name, value);
}

HRESULT IXRPath::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Data"sv) return SetData(value.c_str());
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRStyle::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "TargetType"sv) {
        targetType = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRStyle::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "BasedOn"sv) {
        auto* base = dynamic_cast<IXRStyle*>(value);
        if (!base) return E_INVALIDARG;
        for (IXRStyle* s = base; s; s = s->basedOn.Get())
            if (s == this) return E_INVALIDARG;  // a style cannot be based on itself
        basedOn = base;
        return S_OK;
    }
    if (name == "Setters"sv) {
        auto* setter = dynamic_cast<IXRSetter*>(value);
        if (!setter) return E_INVALIDARG;
        setters.push_back(setter->setter);
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRSetter::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Property"sv) {
        setter.property = value;
        return S_OK;
    }
    if (name == "Value"sv) {
        setter.text = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRSetter::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Value"sv) {
        setter.object = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRSetter::AddContentObject(IXRDependencyObject* child) { return SetPropertyObject("Value", child); }

// ------------------------------------------------------- parsed properties

namespace {

// The properties read once for many objects: the names a page's markup sets
// by the thousand. Each slot sets what the SetPropertyText chain of the
// traits' type would set; XamlParseProperty gives a slot only to names that
// no class between the object's type and the slot's owner takes first.
enum ParsedSlot : uint8_t {
    kSlotNone = 0,
    kSlotElementSize,  // which: kElementSizes
    kSlotMargin,
    kSlotHorizontalAlignment,
    kSlotVerticalAlignment,
    kSlotAttachedInt,
    kSlotAttachedFloat,
    kSlotVisibility,
    kSlotOpacity,
    kSlotHitTest,
    kSlotBrush,      // which: BrushField
    kSlotThickness,  // which: ThicknessField
    kSlotFontSize,   // which: 0 text block, 1 control (also below)
    kSlotFontWeight,
    kSlotFontFamily,
    kSlotText,
    kSlotContent,
    kSlotTextAlignment,
    kSlotTextWrapping,
    kSlotLineHeight,
    kSlotStrokeThickness,
    kSlotRowHeight,
    kSlotColumnWidth,
    kSlotClickMode,
    kSlotColor,
};

struct ElementSize {
    std::string_view name;
    float IXRFrameworkElement::*field;
    bool allowAuto;
};
const ElementSize kElementSizes[] = {
    {"Width", &IXRFrameworkElement::width, true},         {"Height", &IXRFrameworkElement::height, true},
    {"MinWidth", &IXRFrameworkElement::minWidth, false},  {"MinHeight", &IXRFrameworkElement::minHeight, false},
    {"MaxWidth", &IXRFrameworkElement::maxWidth, false},  {"MaxHeight", &IXRFrameworkElement::maxHeight, false},
};

enum BrushField : uint8_t {
    kPanelBackground,
    kBorderBackground,
    kBorderBorderBrush,
    kControlBackground,
    kControlBorderBrush,
    kTextBlockForeground,
    kControlForeground,
    kShapeFill,
    kShapeStroke,
};

enum ThicknessField : uint8_t {
    kBorderBorderThickness,
    kBorderPadding,
    kControlBorderThickness,
    kControlPadding,
    kTextBlockPadding,
};

XRPtr<IXRBrush>& BrushOf(IXRDependencyObject* object, uint8_t which) {
    switch (which) {
    case kPanelBackground: return static_cast<IXRPanel*>(object)->background;
    case kBorderBackground: return static_cast<IXRBorder*>(object)->background;
    case kBorderBorderBrush: return static_cast<IXRBorder*>(object)->borderBrush;
    case kControlBackground: return static_cast<IXRControl*>(object)->background;
    case kControlBorderBrush: return static_cast<IXRControl*>(object)->borderBrush;
    case kTextBlockForeground: return static_cast<IXRTextBlock*>(object)->textStyle.foreground;
    case kControlForeground: return static_cast<IXRControl*>(object)->textStyle.foreground;
    case kShapeFill: return static_cast<IXRShape*>(object)->fill;
    default: return static_cast<IXRShape*>(object)->stroke;
    }
}

XRThickness& ThicknessOf(IXRDependencyObject* object, uint8_t which) {
    switch (which) {
    case kBorderBorderThickness: return static_cast<IXRBorder*>(object)->borderThickness;
    case kBorderPadding: return static_cast<IXRBorder*>(object)->padding;
    case kControlBorderThickness: return static_cast<IXRControl*>(object)->borderThickness;
    case kControlPadding: return static_cast<IXRControl*>(object)->padding;
    default: return static_cast<IXRTextBlock*>(object)->padding;
    }
}

XRTextStyle& TextStyleOf(IXRDependencyObject* object, uint8_t which) {
    return which == 0 ? static_cast<IXRTextBlock*>(object)->textStyle : static_cast<IXRControl*>(object)->textStyle;
}

bool ParseSlot(XamlParsedProperty* p, uint8_t slot, uint8_t which, bool parsed) {
    if (!parsed) return false;
    p->slot = slot;
    p->which = which;
    return true;
}

bool ParseBrushSlot(XamlParsedProperty* p, const std::string& value, uint8_t which) {
    return ParseSlot(p, kSlotBrush, which, ParseXamlColor(value, &p->value.colour));
}

bool ParseThicknessSlot(XamlParsedProperty* p, const std::string& value, uint8_t which) {
    return ParseSlot(p, kSlotThickness, which, ParseXamlThickness(value, &p->value.thickness));
}

template <size_t N>
bool ParseEnumSlot(XamlParsedProperty* p, const std::string& value, const EnumName (&names)[N], uint8_t slot) {
    return ParseSlot(p, slot, 0, FindEnum(value, names, &p->value.integer));
}

// The text-style names, which a text block and a control both take first.
bool ParseTextStyleSlot(XamlParsedProperty* p, std::string_view name, const std::string& value, uint8_t which) {
    if (name == "FontSize"sv) return ParseSlot(p, kSlotFontSize, which, ParseFontSize(value, &p->value.number));
    if (name == "FontWeight"sv) {
        p->value.integer = ParseXamlFontWeight(value);
        return ParseSlot(p, kSlotFontWeight, which, p->value.integer >= 0);
    }
    if (name == "FontFamily"sv) return ParseSlot(p, kSlotFontFamily, which, !value.empty());
    if (name == "Foreground"sv)
        return ParseBrushSlot(p, value, which == 0 ? kTextBlockForeground : kControlForeground);
    return false;
}

// The names of the types below a framework element that reach these slots.
bool ParseOwnSlot(uint32_t traits, std::string_view name, const std::string& value, XamlParsedProperty* p) {
    if (traits & kXamlTextBlock) {
        if (name == "Text"sv) {
            p->text = std::make_unique<const std::u16string>(Utf8ToUtf16(value));
            return ParseSlot(p, kSlotText, 0, true);
        }
        if (ParseTextStyleSlot(p, name, value, 0)) return true;
        if (name == "TextAlignment"sv) return ParseEnumSlot(p, value, kTextAlignment, kSlotTextAlignment);
        if (name == "TextWrapping"sv) return ParseEnumSlot(p, value, kTextWrapping, kSlotTextWrapping);
        if (name == "LineHeight"sv) return ParseSlot(p, kSlotLineHeight, 0, ParseFloat(value, &p->value.number, true));
        if (name == "Padding"sv) return ParseThicknessSlot(p, value, kTextBlockPadding);
        return false;
    }
    if (traits & kXamlControl) {
        if (traits & kXamlContentControl && name == "Content"sv) {
            p->text = std::make_unique<const std::u16string>(Utf8ToUtf16(value));
            return ParseSlot(p, kSlotContent, 0, true);
        }
        if (traits & kXamlButtonBase && name == "ClickMode"sv)
            return ParseEnumSlot(p, value, kClickMode, kSlotClickMode);
        if (ParseTextStyleSlot(p, name, value, 1)) return true;
        if (name == "Background"sv) return ParseBrushSlot(p, value, kControlBackground);
        if (name == "BorderBrush"sv) return ParseBrushSlot(p, value, kControlBorderBrush);
        if (name == "BorderThickness"sv) return ParseThicknessSlot(p, value, kControlBorderThickness);
        if (name == "Padding"sv) return ParseThicknessSlot(p, value, kControlPadding);
        return false;
    }
    if (traits & kXamlBorder) {
        if (name == "Background"sv) return ParseBrushSlot(p, value, kBorderBackground);
        if (name == "BorderBrush"sv) return ParseBrushSlot(p, value, kBorderBorderBrush);
        if (name == "BorderThickness"sv) return ParseThicknessSlot(p, value, kBorderBorderThickness);
        if (name == "Padding"sv) return ParseThicknessSlot(p, value, kBorderPadding);
        return false;
    }
    if (traits & kXamlPanel) return name == "Background"sv && ParseBrushSlot(p, value, kPanelBackground);
    if (traits & kXamlShape) {
        if (name == "Fill"sv) return ParseBrushSlot(p, value, kShapeFill);
        if (name == "Stroke"sv) return ParseBrushSlot(p, value, kShapeStroke);
        if (name == "StrokeThickness"sv)
            return ParseSlot(p, kSlotStrokeThickness, 0, ParseFloat(value, &p->value.number, false));
    }
    return false;
}

// A framework element's own names, and those of every element.
bool ParseElementSlot(std::string_view name, const std::string& value, XamlParsedProperty* p) {
    for (uint8_t i = 0; i < std::size(kElementSizes); ++i)
        if (name == kElementSizes[i].name)
            return ParseSlot(p, kSlotElementSize, i, ParseFloat(value, &p->value.number, kElementSizes[i].allowAuto));
    if (name == "Margin"sv) return ParseSlot(p, kSlotMargin, 0, ParseXamlThickness(value, &p->value.thickness));
    if (name == "HorizontalAlignment"sv) return ParseEnumSlot(p, value, kHorizontal, kSlotHorizontalAlignment);
    if (name == "VerticalAlignment"sv) return ParseEnumSlot(p, value, kVertical, kSlotVerticalAlignment);
    for (uint8_t i = 0; i <= XRAttached_CanvasTop; ++i) {
        if (name != XRAttachedPropertyName(static_cast<XRAttachedProperty>(i))) continue;
        if (i >= XRAttached_CanvasLeft)
            return ParseSlot(p, kSlotAttachedFloat, i, ParseFloat(value, &p->value.number, false));
        return ParseSlot(p, kSlotAttachedInt, i, ParseXamlInt(value, &p->value.integer));
    }
    if (name == "Visibility"sv) return ParseEnumSlot(p, value, kVisibility, kSlotVisibility);
    if (name == "Opacity"sv) return ParseSlot(p, kSlotOpacity, 0, ParseFloat(value, &p->value.number, false));
    if (name == "IsHitTestVisible"sv) {
        bool v = false;
        if (!ParseXamlBool(value, &v)) return false;
        p->value.integer = v;
        return ParseSlot(p, kSlotHitTest, 0, true);
    }
    return false;
}

}  // namespace

bool XamlParseProperty(uint32_t traits, const std::string& name, const std::string& value,
                       XamlParsedProperty* parsed) {
    XamlParsedProperty p;
    bool found = false;
    if (traits & kXamlFrameworkElement)
        found = ParseOwnSlot(traits, name, value, &p) || ParseElementSlot(name, value, &p);
    else if (traits & kXamlRowDefinition && name == "Height"sv)
        found = ParseSlot(&p, kSlotRowHeight, 0, ParseXamlGridLength(value, &p.value.length));
    else if (traits & kXamlColumnDefinition && name == "Width"sv)
        found = ParseSlot(&p, kSlotColumnWidth, 0, ParseXamlGridLength(value, &p.value.length));
    else if (traits & kXamlSolidColorBrush && name == "Color"sv)
        found = ParseSlot(&p, kSlotColor, 0, ParseXamlColor(value, &p.value.colour));
    if (!found) return false;
    *parsed = std::move(p);
    return true;
}

void XamlHeldMarks::Raise(bool layoutToo) {
    if (layoutToo ? layout : visual) return;
    Done(layoutToo);
    visual = true;
    layout = layout || layoutToo;
}

bool XamlParsedPropertyReadsText(const XamlParsedProperty& parsed) { return parsed.slot == kSlotFontFamily; }

HRESULT XamlApplyParsedProperty(IXRDependencyObject* object, const XamlParsedProperty& p, std::string_view value,
                                XamlHeldMarks* marks) {
    auto held = [marks](bool layout) {
        marks->Raise(layout);
        return S_OK;
    };
    // Seen as an element only by the slots of elements.
    auto element = [object] { return static_cast<IXRFrameworkElement*>(object); };
    switch (p.slot) {
    case kSlotElementSize: element()->*kElementSizes[p.which].field = p.value.number; return held(true);
    case kSlotMargin: element()->margin = p.value.thickness; return held(true);
    case kSlotHorizontalAlignment:
        element()->horizontalAlignment =
            static_cast<decltype(IXRFrameworkElement::horizontalAlignment)>(p.value.integer);
        return held(true);
    case kSlotVerticalAlignment:
        element()->verticalAlignment = static_cast<decltype(IXRFrameworkElement::verticalAlignment)>(p.value.integer);
        return held(true);
    case kSlotAttachedInt:
        // Stored straight, the change held as the other slots' are: the
        // setter notes the element, one by one for a page's thousands,
        // before it is in any tree.
        element()->StoreAttachedInt(static_cast<XRAttachedProperty>(p.which), p.value.integer);
        return held(true);
    case kSlotAttachedFloat:
        (p.which == XRAttached_CanvasLeft ? element()->canvasLeft : element()->canvasTop) = p.value.number;
        return held(true);
    case kSlotVisibility:
        element()->visibility = static_cast<decltype(IXRFrameworkElement::visibility)>(p.value.integer);
        return held(true);
    case kSlotOpacity: element()->opacity = p.value.number; return held(false);
    case kSlotHitTest: element()->isHitTestVisible = p.value.integer != 0; return held(false);
    case kSlotBrush: MakeBrush(p.value.colour, BrushOf(object, p.which)); return held(false);
    case kSlotThickness: ThicknessOf(object, p.which) = p.value.thickness; return held(true);
    case kSlotFontSize: TextStyleOf(object, p.which).fontSize = p.value.number; return held(true);
    case kSlotFontWeight: TextStyleOf(object, p.which).fontWeight = p.value.integer; return held(true);
    case kSlotFontFamily: {
        std::optional<std::string>& family = TextStyleOf(object, p.which).fontFamily;
        if (family) family->assign(value);
        else family.emplace(value);
        return held(true);
    }
    case kSlotText: static_cast<IXRTextBlock*>(object)->text = *p.text; return held(true);
    case kSlotContent: return static_cast<IXRContentControl*>(object)->SetContent(p.text->c_str());
    case kSlotTextAlignment:
        static_cast<IXRTextBlock*>(object)->textAlignment = static_cast<XRTextAlignment>(p.value.integer);
        return held(false);
    case kSlotTextWrapping:
        static_cast<IXRTextBlock*>(object)->textWrapping = static_cast<XRTextWrapping>(p.value.integer);
        return held(true);
    case kSlotLineHeight: static_cast<IXRTextBlock*>(object)->lineHeight = p.value.number; return held(true);
    case kSlotStrokeThickness: static_cast<IXRShape*>(object)->strokeThickness = p.value.number; return held(true);
    case kSlotRowHeight: static_cast<IXRRowDefinition*>(object)->height = p.value.length; return held(true);
    case kSlotColumnWidth: static_cast<IXRColumnDefinition*>(object)->width = p.value.length; return held(true);
    case kSlotClickMode:
        static_cast<IXRButtonBase*>(object)->clickMode = static_cast<XRClickMode>(p.value.integer);
        return held(false);
    case kSlotColor: static_cast<IXRSolidColorBrush*>(object)->color = p.value.colour; return held(false);
    default: return E_UNEXPECTED;
    }
}

// ----------------------------------------------------------------- factory

namespace {
struct FactoryEntry {
    const char* name;
    IXRDependencyObject* (*create)();
    uint32_t traits;
};

template <class T>
IXRDependencyObject* Make() {
    return new T();
}

template <class T>
constexpr uint32_t TraitsOfType() {
    auto is = [](bool yes, uint32_t trait) { return yes ? trait : 0u; };
    return kXamlFactoryType | is(std::is_base_of_v<IXRUIElement, T>, kXamlUIElement) |
           is(std::is_base_of_v<IXRFrameworkElement, T>, kXamlFrameworkElement) |
           is(std::is_base_of_v<IXRPanel, T>, kXamlPanel) | is(std::is_base_of_v<IXRStackPanel, T>, kXamlStackPanel) |
           is(std::is_base_of_v<IXRBorder, T>, kXamlBorder) | is(std::is_base_of_v<IXRTextBlock, T>, kXamlTextBlock) |
           is(std::is_base_of_v<IXRTextBox, T>, kXamlTextBox) | is(std::is_base_of_v<IXRControl, T>, kXamlControl) |
           is(std::is_base_of_v<IXRContentControl, T>, kXamlContentControl) |
           is(std::is_base_of_v<IXRButtonBase, T>, kXamlButtonBase) | is(std::is_base_of_v<IXRShape, T>, kXamlShape) |
           is(std::is_base_of_v<IXRRowDefinition, T>, kXamlRowDefinition) |
           is(std::is_base_of_v<IXRColumnDefinition, T>, kXamlColumnDefinition) |
           is(std::is_base_of_v<IXRSolidColorBrush, T>, kXamlSolidColorBrush) |
           is(std::is_base_of_v<IXRStyle, T>, kXamlStyle) |
           is(std::is_base_of_v<IXRResourceDictionary, T>, kXamlResourceDictionary) |
           is(std::is_base_of_v<IXRListBox, T>, kXamlListBox);
}

template <class T>
constexpr FactoryEntry Entry(const char* name) {
    return {name, Make<T>, TraitsOfType<T>()};
}

const FactoryEntry kFactory[] = {
    Entry<IXRGrid>("Grid"),
    Entry<IXRStackPanel>("StackPanel"),
    Entry<IXRCanvas>("Canvas"),
    Entry<IXRBorder>("Border"),
    Entry<IXRTextBlock>("TextBlock"),
    Entry<IXRTextBox>("TextBox"),
    Entry<IXRUserControl>("UserControl"),
    Entry<IXRButton>("Button"),
    Entry<IXRRepeatButton>("RepeatButton"),
    Entry<IXRToggleButton>("ToggleButton"),
    Entry<IXRCheckBox>("CheckBox"),
    Entry<IXRRadioButton>("RadioButton"),
    Entry<IXRSlider>("Slider"),
    Entry<IXRProgressBar>("ProgressBar"),
    Entry<IXRListBox>("ListBox"),
    Entry<IXRListBoxItem>("ListBoxItem"),
    Entry<IXRScrollViewer>("ScrollViewer"),
    Entry<IXRImage>("Image"),
    Entry<IXRRectangle>("Rectangle"),
    Entry<IXREllipse>("Ellipse"),
    Entry<IXRLine>("Line"),
    Entry<IXRPolyline>("Polyline"),
    Entry<IXRPath>("Path"),
    Entry<IXRSolidColorBrush>("SolidColorBrush"),
    Entry<IXRLinearGradientBrush>("LinearGradientBrush"),
    Entry<IXRGradientStop>("GradientStop"),
    Entry<IXRRotateTransform>("RotateTransform"),
    Entry<IXRScaleTransform>("ScaleTransform"),
    Entry<IXRTranslateTransform>("TranslateTransform"),
    Entry<IXRRowDefinition>("RowDefinition"),
    Entry<IXRColumnDefinition>("ColumnDefinition"),
    Entry<IXRStyle>("Style"),
    Entry<IXRSetter>("Setter"),
    Entry<IXRResourceDictionary>("ResourceDictionary"),
    Entry<IXRBitmapImage>("BitmapImage"),
    Entry<IXRWriteableBitmap>("WriteableBitmap"),
    Entry<IXRPointCollection>("PointCollection"),
    Entry<IXRDoubleCollection>("DoubleCollection"),
};
}  // namespace

XamlObjectMaker FindXamlObjectMaker(const std::string& typeName, uint32_t* traits) {
    // Every element of a page comes through here: the table by name, made once.
    static const std::unordered_map<std::string_view, const FactoryEntry*> kByName = [] {
        std::unordered_map<std::string_view, const FactoryEntry*> byName;
        for (const FactoryEntry& entry : kFactory) byName.emplace(entry.name, &entry);
        return byName;
    }();
    const auto found = kByName.find(typeName);
    if (found == kByName.end()) return nullptr;
    if (traits) *traits = found->second->traits;
    return found->second->create;
}

uint32_t XamlTraitsOf(IXRDependencyObject* object) {
    auto is = [object](auto* typed, uint32_t trait) { return typed ? trait : 0u; };
    return is(dynamic_cast<IXRUIElement*>(object), kXamlUIElement) |
           is(dynamic_cast<IXRFrameworkElement*>(object), kXamlFrameworkElement) |
           is(dynamic_cast<IXRPanel*>(object), kXamlPanel) | is(dynamic_cast<IXRStackPanel*>(object), kXamlStackPanel) |
           is(dynamic_cast<IXRBorder*>(object), kXamlBorder) | is(dynamic_cast<IXRTextBlock*>(object), kXamlTextBlock) |
           is(dynamic_cast<IXRTextBox*>(object), kXamlTextBox) | is(dynamic_cast<IXRControl*>(object), kXamlControl) |
           is(dynamic_cast<IXRContentControl*>(object), kXamlContentControl) |
           is(dynamic_cast<IXRButtonBase*>(object), kXamlButtonBase) | is(dynamic_cast<IXRShape*>(object), kXamlShape) |
           is(dynamic_cast<IXRRowDefinition*>(object), kXamlRowDefinition) |
           is(dynamic_cast<IXRColumnDefinition*>(object), kXamlColumnDefinition) |
           is(dynamic_cast<IXRSolidColorBrush*>(object), kXamlSolidColorBrush) |
           is(dynamic_cast<IXRStyle*>(object), kXamlStyle) |
           is(dynamic_cast<IXRResourceDictionary*>(object), kXamlResourceDictionary) |
           is(dynamic_cast<IXRListBox*>(object), kXamlListBox);
}

XRPtr<IXRDependencyObject> CreateXamlObject(const std::string& typeName) {
    XamlObjectMaker make = FindXamlObjectMaker(typeName, nullptr);
    return make ? XRPtr<IXRDependencyObject>(make()) : XRPtr<IXRDependencyObject>();
}

std::vector<std::string> XamlObjectTypeNames() {
    std::vector<std::string> names;
    for (const FactoryEntry& entry : kFactory) names.emplace_back(entry.name);
    return names;
}
