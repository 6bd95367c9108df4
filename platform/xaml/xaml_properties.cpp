// Properties by their markup names, as markup attributes and style setters
// give them, and the factory of objects by markup type name.
#include <cstring>

#include "platform/xaml/xaml_elements.h"

namespace {

HRESULT Done(bool layout) {
    if (layout) XamlInvalidateLayout();
    else XamlInvalidateVisual();
    return S_OK;
}

HRESULT SetFloat(const std::string& text, float* field, bool layout, bool allowAuto = false) {
    float v = 0;
    if (!ParseXamlFloat(text, &v)) return E_INVALIDARG;
    if (std::isnan(v) && !allowAuto) return E_INVALIDARG;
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

// A colour written as an attribute makes a brush of its own.
HRESULT SetBrush(const std::string& text, XRPtr<IXRBrush>& field) {
    XRColor colour = 0;
    if (!ParseXamlColor(text, &colour)) return E_INVALIDARG;
    auto brush = XRMake<IXRSolidColorBrush>();
    brush->color = colour;
    field = XRPtr<IXRBrush>(brush.Get());
    return Done(false);
}

HRESULT SetBrushObject(IXRDependencyObject* value, XRPtr<IXRBrush>& field) {
    auto* brush = dynamic_cast<IXRBrush*>(value);
    if (value && !brush) return E_INVALIDARG;
    field = brush;
    return Done(false);
}

struct EnumName {
    const char* name;
    int value;
};

template <class E, size_t N>
HRESULT SetEnum(const std::string& text, const EnumName (&names)[N], E* field, bool layout) {
    for (const EnumName& n : names) {
        if (text != n.name) continue;
        *field = static_cast<E>(n.value);
        return Done(layout);
    }
    return E_INVALIDARG;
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

HRESULT SetTextStyle(XRTextStyle* style, const std::string& name, const std::string& value, bool* handled) {
    *handled = true;
    if (name == "FontSize") {
        float v = 0;
        if (!ParseXamlFloat(value, &v) || !(v > 0)) return E_INVALIDARG;
        style->fontSize = v;
        return Done(true);
    }
    if (name == "FontWeight") {
        int w = ParseXamlFontWeight(value);
        if (w < 0) return E_INVALIDARG;
        style->fontWeight = w;
        return Done(true);
    }
    if (name == "FontFamily") {
        if (value.empty()) return E_INVALIDARG;
        style->fontFamily = value;
        return Done(true);
    }
    if (name == "FontStyle") {
        int italic = 0;
        HRESULT hr = SetEnum(value, kFontStyle, &italic, true);
        if (SUCCEEDED(hr)) style->italic = italic != 0;
        return hr;
    }
    if (name == "Foreground") return SetBrush(value, style->foreground);
    *handled = false;
    return E_NOTIMPL;
}

}  // namespace

HRESULT IXRDependencyObject::SetPropertyText(const std::string&, const std::string&, XamlLoadContext*) {
    return E_NOTIMPL;
}
HRESULT IXRDependencyObject::SetPropertyObject(const std::string&, IXRDependencyObject*) { return E_NOTIMPL; }

HRESULT IXRBrush::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Opacity") return SetFloat(value, &opacity, false);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRSolidColorBrush::SetPropertyText(const std::string& name, const std::string& value,
                                            XamlLoadContext* context) {
    if (name == "Color") return ParseXamlColor(value, &color) ? Done(false) : E_INVALIDARG;
    return IXRBrush::SetPropertyText(name, value, context);
}

HRESULT IXRGradientStop::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Color") return ParseXamlColor(value, &color) ? Done(false) : E_INVALIDARG;
    if (name == "Offset") return SetFloat(value, &offset, false);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRLinearGradientBrush::SetPropertyText(const std::string& name, const std::string& value,
                                                XamlLoadContext* context) {
    if (name == "StartPoint") return ParseXamlPoint(value, &startPoint) ? Done(false) : E_INVALIDARG;
    if (name == "EndPoint") return ParseXamlPoint(value, &endPoint) ? Done(false) : E_INVALIDARG;
    return IXRBrush::SetPropertyText(name, value, context);
}

HRESULT IXRLinearGradientBrush::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "GradientStops") return AddContentObject(value);
    return IXRBrush::SetPropertyObject(name, value);
}

HRESULT IXRRotateTransform::SetPropertyText(const std::string& name, const std::string& value,
                                            XamlLoadContext* context) {
    if (name == "Angle") return SetFloat(value, &angle, false);
    if (name == "CenterX") return SetFloat(value, &centerX, false);
    if (name == "CenterY") return SetFloat(value, &centerY, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRScaleTransform::SetPropertyText(const std::string& name, const std::string& value,
                                           XamlLoadContext* context) {
    if (name == "ScaleX") return SetFloat(value, &scaleX, false);
    if (name == "ScaleY") return SetFloat(value, &scaleY, false);
    if (name == "CenterX") return SetFloat(value, &centerX, false);
    if (name == "CenterY") return SetFloat(value, &centerY, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRTranslateTransform::SetPropertyText(const std::string& name, const std::string& value,
                                               XamlLoadContext* context) {
    if (name == "X") return SetFloat(value, &x, false);
    if (name == "Y") return SetFloat(value, &y, false);
    return IXRTransform::SetPropertyText(name, value, context);
}

HRESULT IXRRowDefinition::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Height") return ParseXamlGridLength(value, &height) ? Done(true) : E_INVALIDARG;
    if (name == "MinHeight") return SetFloat(value, &minHeight, true);
    if (name == "MaxHeight") return SetFloat(value, &maxHeight, true);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRColumnDefinition::SetPropertyText(const std::string& name, const std::string& value,
                                             XamlLoadContext* context) {
    if (name == "Width") return ParseXamlGridLength(value, &width) ? Done(true) : E_INVALIDARG;
    if (name == "MinWidth") return SetFloat(value, &minWidth, true);
    if (name == "MaxWidth") return SetFloat(value, &maxWidth, true);
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRUIElement::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Visibility") return SetEnum(value, kVisibility, &visibility, true);
    if (name == "Opacity") return SetFloat(value, &opacity, false);
    if (name == "IsHitTestVisible") return SetBool(value, &isHitTestVisible, false);
    if (name == "RenderTransformOrigin")
        return ParseXamlPoint(value, &renderTransformOrigin) ? Done(false) : E_INVALIDARG;
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRUIElement::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "RenderTransform") {
        auto* transform = dynamic_cast<IXRTransform*>(value);
        if (value && !transform) return E_INVALIDARG;
        return SetRenderTransform(transform);
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRFrameworkElement::SetPropertyText(const std::string& name, const std::string& value,
                                             XamlLoadContext* context) {
    if (name == "Width") return SetFloat(value, &width, true, true);
    if (name == "Height") return SetFloat(value, &height, true, true);
    if (name == "MinWidth") return SetFloat(value, &minWidth, true);
    if (name == "MinHeight") return SetFloat(value, &minHeight, true);
    if (name == "MaxWidth") return SetFloat(value, &maxWidth, true);
    if (name == "MaxHeight") return SetFloat(value, &maxHeight, true);
    if (name == "Margin") return SetThickness(value, &margin, true);
    if (name == "HorizontalAlignment") return SetEnum(value, kHorizontal, &horizontalAlignment, true);
    if (name == "VerticalAlignment") return SetEnum(value, kVertical, &verticalAlignment, true);
    if (name == "Tag") {
        tag = Utf8ToUtf16(value);
        return S_OK;
    }
    if (name == "Name" || name == "x:Name") return SetName(value.c_str());
    if (name == "Grid.Row" || name == "Grid.Column" || name == "Grid.RowSpan" || name == "Grid.ColumnSpan" ||
        name == "Canvas.ZIndex") {
        int v = 0;
        if (!ParseXamlInt(value, &v)) return E_INVALIDARG;
        return SetAttachedProperty(name.c_str(), v);
    }
    if (name == "Canvas.Left" || name == "Canvas.Top") {
        float v = 0;
        if (!ParseXamlFloat(value, &v) || std::isnan(v)) return E_INVALIDARG;
        return SetAttachedProperty(name.c_str(), v);
    }
    return IXRUIElement::SetPropertyText(name, value, context);
}

HRESULT IXRFrameworkElement::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Resources") {
        auto* dictionary = dynamic_cast<IXRResourceDictionary*>(value);
        if (!dictionary) return E_INVALIDARG;
        resources = dictionary;
        return S_OK;
    }
    if (name == "Style") {
        auto* s = dynamic_cast<IXRStyle*>(value);
        if (!s) return E_INVALIDARG;
        style = s;
        return s->ApplyTo(this, nullptr);
    }
    return IXRUIElement::SetPropertyObject(name, value);
}

HRESULT IXRPanel::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Background") return SetBrush(value, background);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRPanel::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Background") return SetBrushObject(value, background);
    if (name == "Children") return AddContentObject(value);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRGrid::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "RowDefinitions") return rowDefinitions->AddContentObject(value);
    if (name == "ColumnDefinitions") return columnDefinitions->AddContentObject(value);
    return IXRPanel::SetPropertyObject(name, value);
}

HRESULT IXRStackPanel::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Orientation") return SetEnum(value, kOrientation, &orientation, true);
    return IXRPanel::SetPropertyText(name, value, context);
}

HRESULT IXRBorder::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Background") return SetBrush(value, background);
    if (name == "BorderBrush") return SetBrush(value, borderBrush);
    if (name == "BorderThickness") return SetThickness(value, &borderThickness, true);
    if (name == "Padding") return SetThickness(value, &padding, true);
    if (name == "CornerRadius") return ParseXamlCornerRadius(value, &cornerRadius) ? Done(false) : E_INVALIDARG;
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRBorder::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Background") return SetBrushObject(value, background);
    if (name == "BorderBrush") return SetBrushObject(value, borderBrush);
    if (name == "Child") return AddContentObject(value);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRTextBlock::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Text") {
        text = Utf8ToUtf16(value);
        return Done(true);
    }
    bool handled = false;
    HRESULT hr = SetTextStyle(&textStyle, name, value, &handled);
    if (handled) return hr;
    if (name == "TextAlignment") return SetEnum(value, kTextAlignment, &textAlignment, false);
    if (name == "TextWrapping") return SetEnum(value, kTextWrapping, &textWrapping, true);
    if (name == "LineHeight") return SetFloat(value, &lineHeight, true, true);
    if (name == "Padding") return SetThickness(value, &padding, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRTextBlock::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Foreground") return SetBrushObject(value, textStyle.foreground);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRControl::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    bool handled = false;
    HRESULT hr = SetTextStyle(&textStyle, name, value, &handled);
    if (handled) return hr;
    if (name == "Background") return SetBrush(value, background);
    if (name == "BorderBrush") return SetBrush(value, borderBrush);
    if (name == "BorderThickness") return SetThickness(value, &borderThickness, true);
    if (name == "Padding") return SetThickness(value, &padding, true);
    if (name == "IsEnabled") {
        bool v = true;
        if (!ParseXamlBool(value, &v)) return E_INVALIDARG;
        return SetIsEnabled(v);
    }
    if (name == "HorizontalContentAlignment") return SetEnum(value, kHorizontal, &horizontalContentAlignment, true);
    if (name == "VerticalContentAlignment") return SetEnum(value, kVertical, &verticalContentAlignment, true);
    if (name == "IsTabStop") return SetBool(value, &isTabStop, false);
    if (name == "TabIndex") return SetInt(value, &tabIndex, false);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRControl::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Foreground") return SetBrushObject(value, textStyle.foreground);
    if (name == "Background") return SetBrushObject(value, background);
    if (name == "BorderBrush") return SetBrushObject(value, borderBrush);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRContentControl::SetPropertyText(const std::string& name, const std::string& value,
                                           XamlLoadContext* context) {
    if (name == "Content") return SetContent(Utf8ToUtf16(value).c_str());
    return IXRControl::SetPropertyText(name, value, context);
}

HRESULT IXRContentControl::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Content") {
        auto* element = dynamic_cast<IXRUIElement*>(value);
        if (!element) return E_INVALIDARG;
        return SetContent(element);
    }
    return IXRControl::SetPropertyObject(name, value);
}

HRESULT IXRButtonBase::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "ClickMode") return SetEnum(value, kClickMode, &clickMode, false);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRRepeatButton::SetPropertyText(const std::string& name, const std::string& value,
                                         XamlLoadContext* context) {
    if (name == "Delay") return SetInt(value, &delay, false);
    if (name == "Interval") return SetInt(value, &interval, false);
    return IXRButtonBase::SetPropertyText(name, value, context);
}

HRESULT IXRToggleButton::SetPropertyText(const std::string& name, const std::string& value,
                                         XamlLoadContext* context) {
    if (name == "IsChecked") {
        if (value == "{x:Null}" || value == "Null") {
            isChecked.reset();
            return Done(false);
        }
        bool v = false;
        if (!ParseXamlBool(value, &v)) return E_INVALIDARG;
        ApplyChecked(v);
        return S_OK;
    }
    if (name == "IsThreeState") return SetBool(value, &isThreeState, false);
    return IXRButtonBase::SetPropertyText(name, value, context);
}

HRESULT IXRRadioButton::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "GroupName") {
        groupName = value;
        return S_OK;
    }
    return IXRToggleButton::SetPropertyText(name, value, context);
}

HRESULT IXRTextBox::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Text") return SetText(Utf8ToUtf16(value).c_str());
    if (name == "TextAlignment") return SetEnum(value, kTextAlignment, &textAlignment, false);
    if (name == "TextWrapping") return SetEnum(value, kTextWrapping, &textWrapping, true);
    if (name == "MaxLength") return SetInt(value, &maxLength, false);
    if (name == "IsReadOnly") return SetBool(value, &isReadOnly, false);
    if (name == "AcceptsReturn") return SetBool(value, &acceptsReturn, false);
    return IXRControl::SetPropertyText(name, value, context);
}

HRESULT IXRRangeBase::SetPropertyText(const std::string& name, const std::string& text, XamlLoadContext* context) {
    float v = 0;
    bool number = ParseXamlFloat(text, &v) && !std::isnan(v);
    if (name == "Minimum") return number ? SetMinimum(v) : E_INVALIDARG;
    if (name == "Maximum") return number ? SetMaximum(v) : E_INVALIDARG;
    if (name == "Value") return number ? SetValue(v) : E_INVALIDARG;
    if (name == "SmallChange") return SetFloat(text, &smallChange, false);
    if (name == "LargeChange") return SetFloat(text, &largeChange, false);
    return IXRControl::SetPropertyText(name, text, context);
}

HRESULT IXRSlider::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Orientation") return SetEnum(value, kOrientation, &orientation, true);
    if (name == "IsDirectionReversed") return SetBool(value, &isDirectionReversed, false);
    return IXRRangeBase::SetPropertyText(name, value, context);
}

HRESULT IXRProgressBar::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "IsIndeterminate") return SetBool(value, &isIndeterminate, false);
    return IXRRangeBase::SetPropertyText(name, value, context);
}

HRESULT IXRListBoxItem::SetPropertyText(const std::string& name, const std::string& value,
                                        XamlLoadContext* context) {
    if (name == "IsSelected") return SetBool(value, &isSelected, false);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRListBox::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "SelectedIndex") {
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
    if (name == "HorizontalScrollBarVisibility")
        return SetEnum(value, kScrollBar, &horizontalScrollBarVisibility, true);
    if (name == "VerticalScrollBarVisibility") return SetEnum(value, kScrollBar, &verticalScrollBarVisibility, true);
    return IXRContentControl::SetPropertyText(name, value, context);
}

HRESULT IXRImage::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Source") {
        auto bitmap = XRMake<IXRBitmapImage>();
        bitmap->SetUriSource(value.c_str());
        return SetSource(bitmap.Get());
    }
    if (name == "Stretch") return SetEnum(value, kStretch, &stretch, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRImage::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Source") {
        auto* image = dynamic_cast<IXRImageSource*>(value);
        if (!image) return E_INVALIDARG;
        return SetSource(image);
    }
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRShape::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Fill") return SetBrush(value, fill);
    if (name == "Stroke") return SetBrush(value, stroke);
    if (name == "StrokeThickness") return SetFloat(value, &strokeThickness, true);
    if (name == "StrokeDashArray") {
        auto dashes = XRMake<IXRDoubleCollection>();
        if (!ParseXamlDoubleList(value, &dashes->values)) return E_INVALIDARG;
        strokeDashArray = dashes;
        return Done(false);
    }
    if (name == "StrokeStartLineCap") return SetEnum(value, kLineCap, &strokeStartLineCap, false);
    if (name == "StrokeEndLineCap") return SetEnum(value, kLineCap, &strokeEndLineCap, false);
    if (name == "StrokeLineJoin") return SetEnum(value, kLineJoin, &strokeLineJoin, false);
    if (name == "Stretch") return SetEnum(value, kStretch, &stretch, true);
    return IXRFrameworkElement::SetPropertyText(name, value, context);
}

HRESULT IXRShape::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Fill") return SetBrushObject(value, fill);
    if (name == "Stroke") return SetBrushObject(value, stroke);
    return IXRFrameworkElement::SetPropertyObject(name, value);
}

HRESULT IXRRectangle::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "RadiusX") return SetFloat(value, &radiusX, false);
    if (name == "RadiusY") return SetFloat(value, &radiusY, false);
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRLine::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "X1") return SetFloat(value, &x1, true);
    if (name == "Y1") return SetFloat(value, &y1, true);
    if (name == "X2") return SetFloat(value, &x2, true);
    if (name == "Y2") return SetFloat(value, &y2, true);
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRPolyline::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Points") {
        auto list = XRMake<IXRPointCollection>();
        if (!ParseXamlPointList(value, &list->points)) return E_INVALIDARG;
        points = list;
        return Done(true);
    }
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRPolyline::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Points") {
        auto* list = dynamic_cast<IXRPointCollection*>(value);
        if (!list) return E_INVALIDARG;
        return SetPoints(list);
    }
    return IXRShape::SetPropertyObject(name, value);
}

HRESULT IXRPath::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Data") return SetData(value.c_str());
    return IXRShape::SetPropertyText(name, value, context);
}

HRESULT IXRStyle::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "TargetType") {
        targetType = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRStyle::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "BasedOn") {
        auto* base = dynamic_cast<IXRStyle*>(value);
        if (!base) return E_INVALIDARG;
        for (IXRStyle* s = base; s; s = s->basedOn.Get())
            if (s == this) return E_INVALIDARG;  // a style cannot be based on itself
        basedOn = base;
        return S_OK;
    }
    if (name == "Setters") {
        auto* setter = dynamic_cast<IXRSetter*>(value);
        if (!setter) return E_INVALIDARG;
        setters.push_back(setter->setter);
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRSetter::SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) {
    if (name == "Property") {
        setter.property = value;
        return S_OK;
    }
    if (name == "Value") {
        setter.text = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyText(name, value, context);
}

HRESULT IXRSetter::SetPropertyObject(const std::string& name, IXRDependencyObject* value) {
    if (name == "Value") {
        setter.object = value;
        return S_OK;
    }
    return IXRDependencyObject::SetPropertyObject(name, value);
}

HRESULT IXRSetter::AddContentObject(IXRDependencyObject* child) { return SetPropertyObject("Value", child); }

// ----------------------------------------------------------------- factory

namespace {
struct FactoryEntry {
    const char* name;
    IXRDependencyObject* (*create)();
};

template <class T>
IXRDependencyObject* Make() {
    return new T();
}

const FactoryEntry kFactory[] = {
    {"Grid", Make<IXRGrid>},
    {"StackPanel", Make<IXRStackPanel>},
    {"Canvas", Make<IXRCanvas>},
    {"Border", Make<IXRBorder>},
    {"TextBlock", Make<IXRTextBlock>},
    {"TextBox", Make<IXRTextBox>},
    {"UserControl", Make<IXRUserControl>},
    {"Button", Make<IXRButton>},
    {"RepeatButton", Make<IXRRepeatButton>},
    {"ToggleButton", Make<IXRToggleButton>},
    {"CheckBox", Make<IXRCheckBox>},
    {"RadioButton", Make<IXRRadioButton>},
    {"Slider", Make<IXRSlider>},
    {"ProgressBar", Make<IXRProgressBar>},
    {"ListBox", Make<IXRListBox>},
    {"ListBoxItem", Make<IXRListBoxItem>},
    {"ScrollViewer", Make<IXRScrollViewer>},
    {"Image", Make<IXRImage>},
    {"Rectangle", Make<IXRRectangle>},
    {"Ellipse", Make<IXREllipse>},
    {"Line", Make<IXRLine>},
    {"Polyline", Make<IXRPolyline>},
    {"Path", Make<IXRPath>},
    {"SolidColorBrush", Make<IXRSolidColorBrush>},
    {"LinearGradientBrush", Make<IXRLinearGradientBrush>},
    {"GradientStop", Make<IXRGradientStop>},
    {"RotateTransform", Make<IXRRotateTransform>},
    {"ScaleTransform", Make<IXRScaleTransform>},
    {"TranslateTransform", Make<IXRTranslateTransform>},
    {"RowDefinition", Make<IXRRowDefinition>},
    {"ColumnDefinition", Make<IXRColumnDefinition>},
    {"Style", Make<IXRStyle>},
    {"Setter", Make<IXRSetter>},
    {"ResourceDictionary", Make<IXRResourceDictionary>},
    {"BitmapImage", Make<IXRBitmapImage>},
    {"WriteableBitmap", Make<IXRWriteableBitmap>},
    {"PointCollection", Make<IXRPointCollection>},
    {"DoubleCollection", Make<IXRDoubleCollection>},
};
}  // namespace

XRPtr<IXRDependencyObject> CreateXamlObject(const std::string& typeName) {
    for (const FactoryEntry& entry : kFactory)
        if (typeName == entry.name) return XRPtr<IXRDependencyObject>(entry.create());
    return {};
}

std::vector<std::string> XamlObjectTypeNames() {
    std::vector<std::string> names;
    for (const FactoryEntry& entry : kFactory) names.emplace_back(entry.name);
    return names;
}
