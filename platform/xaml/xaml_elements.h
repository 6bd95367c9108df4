// The element model of the XAML runtime: counted objects, the element tree,
// properties, collections, events and name scopes.
//
// Every object lives on the user-interface thread. A property change marks
// the screen for a new layout or a new paint (XamlInvalidateLayout,
// XamlInvalidateVisual), naming the object that changed: the processing loop
// then lays out again only the changed element's subtree and the path above
// it, and repaints only where painted elements changed (their extents of the
// last paint and of the next). A change that names no element (a brush, a
// transform, a row definition, or none at all) lays out and paints
// everything again.
#pragma once
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/xaml/xaml_types.h"

class PaintCanvas;
class IXRUIElement;
class IXRFrameworkElement;
class IXRStyle;
class IXRResourceDictionary;
class XamlLoadContext;
class IXRCustomUserControl;
class IXRDependencyObject;
struct XRTextStyle;

// ---------------------------------------------------------------- dirty marks
void XamlInvalidateLayout();  // layout and paint everything again
void XamlInvalidateVisual();  // paint everything again
// changed's own layout or look changed (null or a non-element: everything).
void XamlInvalidateLayout(const IXRDependencyObject* changed);
void XamlInvalidateVisual(const IXRDependencyObject* changed);
bool XamlLayoutPending();
bool XamlVisualPending();
// Clears the two pending marks; what changed stays noted for the next paint.
void XamlClearPending();
// A paint is due, of what the noted changes and the last layout moved.
void XamlMarkPaintPending();
// Every mark above asks the screen client's loop for a frame, from any
// thread; the frame takes the ask before it looks at the marks.
void XamlTakeFrameAsk();

// What the painter takes of the noted changes: the elements named since the
// last paint (each once), and whether a change named none.
const std::vector<IXRUIElement*>& XamlChangedElements();
bool XamlEverythingChanged();
void XamlForgetChanges();
// The images of the writeable bitmaps invalidated since are noted as changed
// (user-interface thread, before a paint).
void XamlTakeBitmapChanges();
// Where the children removed since the last paint were painted last.
std::vector<XRRect> XamlTakeRemovedExtents();
// Marks element and its ancestors: their extents are to be found again.
void XamlMarkPaintTouched(IXRUIElement* element);
// Counts the changes that lay everything out again; an element laid out in
// an older generation is laid out again.
uint32_t XamlLayoutGeneration();
void XamlBumpLayoutGeneration();

// --------------------------------------------------------------- base object
class IXRDependencyObject {
public:
    IXRDependencyObject() = default;
    IXRDependencyObject(const IXRDependencyObject&) = delete;
    IXRDependencyObject& operator=(const IXRDependencyObject&) = delete;
    virtual ~IXRDependencyObject();

    virtual uint32_t AddRef();
    virtual uint32_t Release();
    uint32_t RefCount() const { return refs_.load(); }

    // The markup name of the object's type ("Grid", "TextBlock").
    virtual const char* TypeName() const = 0;
    // Identifier queries, for the program's own user-control classes.
    virtual HRESULT QueryInterface(const XRGuid& iid, void** out);

    // A property by its markup name and text, as markup and style setters
    // give it. E_INVALIDARG for a bad value, E_NOTIMPL for an unknown name.
    virtual HRESULT SetPropertyText(const std::string& name, const std::string& value,
                                    XamlLoadContext* context);
    // An object-valued property (a brush, a transform, an element, a
    // collection's content) by its markup name.
    virtual HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value);
    // A child element of the markup that is not a property element: the
    // object's content property (panel children, border child, content,
    // list items, gradient stops, dictionary entries).
    virtual HRESULT AddContentObject(IXRDependencyObject* child);

    // The object as an element, or null: asked of every child by the tree's
    // builds and walks, where a dynamic_cast was a search of the type's
    // bases each time.
    virtual IXRUIElement* AsElement() const { return nullptr; }
    virtual IXRFrameworkElement* AsFrameworkElement() const { return nullptr; }

private:
    std::atomic<uint32_t> refs_{0};
};

// Asks an object for another of the runtime's interfaces; E_NOINTERFACE
// when it is not one. The reference handed out is counted.
template <class T>
HRESULT XRQuery(IXRDependencyObject* object, T** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!object) return E_POINTER;
    T* typed = dynamic_cast<T*>(object);
    if (!typed) return E_NOINTERFACE;
    typed->AddRef();
    *out = typed;
    return S_OK;
}

// Creates a counted object of a runtime type with its first reference.
template <class T>
XRPtr<T> XRMake() {
    return XRPtr<T>(new T());
}

// A property value read back generically (content of a content control).
enum XRValueType : int { XRValueType_Empty = 0, XRValueType_String, XRValueType_Object, XRValueType_Float, XRValueType_Int, XRValueType_Bool };
struct XRValue {
    XRValueType type = XRValueType_Empty;
    std::u16string string;
    XRPtr<IXRDependencyObject> object;
    float number = 0;
    int integer = 0;
    bool boolean = false;
};
// Frees what a read filled in.
void FreeXRValue(XRValue* value);

// ------------------------------------------------------------------- events
struct XREventArgs {};
struct XRRoutedEventArgs : XREventArgs {};
struct XRMouseEventArgs : XRRoutedEventArgs {
    XRPoint position;  // screen coordinates
    // The position relative to an element's top-left corner.
    XRPoint GetPosition(IXRUIElement* relativeTo) const;
};
struct XRMouseButtonEventArgs : XRMouseEventArgs {
    bool handled = false;
};
struct XRSizeChangedEventArgs : XRRoutedEventArgs {
    XRSize previousSize;
    XRSize newSize;
};
struct XRValueChangedEventArgs : XRRoutedEventArgs {
    float oldValue = 0;
    float newValue = 0;
};
struct XRSelectionChangedEventArgs : XRRoutedEventArgs {
    int oldIndex = -1;
    int newIndex = -1;
};
struct XRBoolChangedEventArgs : XREventArgs {
    bool oldValue = false;
    bool newValue = false;
};

// Handlers receive the sender and the arguments; their result is ignored by
// the runtime. Adding returns a token for removal.
template <class Args>
class XREvent {
public:
    using Handler = std::function<HRESULT(IXRDependencyObject* sender, Args* args)>;
    int Add(Handler handler) {
        handlers_.push_back({++lastToken_, std::move(handler)});
        return lastToken_;
    }
    bool Remove(int token) {
        for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
            if (it->first != token) continue;
            handlers_.erase(it);
            return true;
        }
        return false;
    }
    size_t Count() const { return handlers_.size(); }
    void Clear() { handlers_.clear(); }
    // A handler may add or remove handlers, or release the sender's last
    // outside reference: the list is copied and the sender kept alive.
    void Raise(IXRDependencyObject* sender, Args* args) const {
        if (handlers_.empty()) return;
        XRPtr<IXRDependencyObject> keep(sender);
        auto copy = handlers_;
        for (auto& entry : copy) entry.second(sender, args);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastToken_ = 0;
};

// A delegate bound to a member function of a page or window class.
template <class C, class Args>
typename XREvent<Args>::Handler CreateDelegate(C* object, HRESULT (C::*method)(IXRDependencyObject*, Args*)) {
    return [object, method](IXRDependencyObject* sender, Args* args) { return (object->*method)(sender, args); };
}

// The attached properties an element takes, integers first.
enum XRAttachedProperty : uint8_t {
    XRAttached_GridRow,
    XRAttached_GridColumn,
    XRAttached_GridRowSpan,
    XRAttached_GridColumnSpan,
    XRAttached_CanvasZIndex,
    XRAttached_CanvasLeft,
    XRAttached_CanvasTop,
};
// Its markup name ("Grid.Row").
const char* XRAttachedPropertyName(XRAttachedProperty property);

// ---------------------------------------------------------------- name scope
// The x:Names of one markup load; elements leave it when they are destroyed.
// Hashed: a page's build registers thousands of names and its code binds
// hundreds, each a search by text; the text written (a C string) is looked
// up as it is, without a copy.
struct XRNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
};
struct XRNameScope {
    std::unordered_map<std::string, IXRDependencyObject*, XRNameHash, std::equal_to<>> names;
};

// ------------------------------------------------------------------ brushes
class IXRBrush : public IXRDependencyObject {
public:
    HRESULT GetOpacity(float* value) const;
    HRESULT SetOpacity(float value);
    float opacity = 1;
    // Set when a paint first reads the brush: until then no pixel shows it,
    // and a change of it (a brush made and coloured before it is given to
    // an element) repaints nothing.
    mutable bool painted = false;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRSolidColorBrush : public IXRBrush {
public:
    const char* TypeName() const override { return "SolidColorBrush"; }
    HRESULT GetColor(XRColor* value) const;
    HRESULT SetColor(XRColor value);
    XRColor color = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRGradientStop : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "GradientStop"; }
    XRColor color = 0;
    float offset = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRLinearGradientBrush : public IXRBrush {
public:
    const char* TypeName() const override { return "LinearGradientBrush"; }
    XRPoint startPoint{0, 0};
    XRPoint endPoint{1, 1};
    std::vector<XRPtr<IXRGradientStop>> stops;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
};

// --------------------------------------------------------------- transforms
// An affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct XRMatrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    XRPoint Apply(XRPoint p) const {
        return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
    }
    bool Invert(XRMatrix* out) const;
    // this, then next.
    XRMatrix Then(const XRMatrix& next) const;
};

class IXRTransform : public IXRDependencyObject {
public:
    virtual XRMatrix GetMatrix() const = 0;
};

class IXRRotateTransform : public IXRTransform {
public:
    const char* TypeName() const override { return "RotateTransform"; }
    HRESULT GetAngle(float* value) const;
    HRESULT SetAngle(float value);
    HRESULT SetCenterX(float value);
    HRESULT SetCenterY(float value);
    XRMatrix GetMatrix() const override;
    float angle = 0;
    float centerX = 0;
    float centerY = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRScaleTransform : public IXRTransform {
public:
    const char* TypeName() const override { return "ScaleTransform"; }
    XRMatrix GetMatrix() const override;
    float scaleX = 1, scaleY = 1, centerX = 0, centerY = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRTranslateTransform : public IXRTransform {
public:
    const char* TypeName() const override { return "TranslateTransform"; }
    XRMatrix GetMatrix() const override;
    float x = 0, y = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

// -------------------------------------------------------------- collections
class IXRPointCollection : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "PointCollection"; }
    HRESULT Add(const XRPoint* point);
    HRESULT Clear();
    HRESULT GetCount(int* count) const;
    HRESULT GetItem(int index, XRPoint* point) const;
    std::vector<XRPoint> points;
};

class IXRDoubleCollection : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "DoubleCollection"; }
    HRESULT Add(float value);
    HRESULT Clear();
    HRESULT GetCount(int* count) const;
    HRESULT GetItem(int index, float* value) const;
    std::vector<float> values;
};

// The children of a panel (or the items of a list box). Adding an element
// that already has a parent fails: an element has one place in the tree.
class IXRUIElementCollection : public IXRDependencyObject {
public:
    explicit IXRUIElementCollection(IXRUIElement* owner = nullptr) : owner_(owner) {}
    ~IXRUIElementCollection() override;
    const char* TypeName() const override { return "UIElementCollection"; }
    HRESULT Add(IXRUIElement* element, int* index = nullptr);
    HRESULT Insert(int index, IXRUIElement* element);
    HRESULT Clear();
    HRESULT GetCount(int* count) const;
    HRESULT GetItem(int index, IXRDependencyObject** item) const;
    template <class T>
    HRESULT GetItem(int index, T** item) const {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (index < 0 || index >= Count()) return E_INVALIDARG;
        return XRQuery<T>(reinterpret_cast<IXRDependencyObject*>(ItemObject(index)), item);
    }
    HRESULT IndexOf(IXRDependencyObject* element, int* index) const;
    HRESULT RemoveAt(int index);
    HRESULT Remove(IXRUIElement* element);
    // A user control of the program is placed as its runtime control.
    HRESULT Add(IXRCustomUserControl* control, int* index = nullptr);
    HRESULT IndexOf(IXRCustomUserControl* control, int* index) const;
    HRESULT Remove(IXRCustomUserControl* control);
    int Count() const { return static_cast<int>(items_.size()); }
    IXRUIElement* At(int index) const { return items_[index].Get(); }
    // The owner is gone: children lose their parent, the collection stays
    // usable as a plain list for whoever still holds it.
    void DetachOwner();

private:
    IXRDependencyObject* ItemObject(int index) const;
    IXRUIElement* owner_;
    std::vector<XRPtr<IXRUIElement>> items_;
};

class IXRRowDefinition : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "RowDefinition"; }
    HRESULT GetHeight(XRGridLength* value) const;
    HRESULT SetHeight(const XRGridLength* value);
    HRESULT GetActualHeight(float* value) const;
    XRGridLength height;
    float minHeight = 0;
    float maxHeight = INFINITY;
    float actualHeight = 0;  // set by layout
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRColumnDefinition : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "ColumnDefinition"; }
    HRESULT GetWidth(XRGridLength* value) const;
    HRESULT SetWidth(const XRGridLength* value);
    HRESULT GetActualWidth(float* value) const;
    XRGridLength width;
    float minWidth = 0;
    float maxWidth = INFINITY;
    float actualWidth = 0;  // set by layout
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

template <class D>
class XRDefinitionCollection : public IXRDependencyObject {
public:
    HRESULT Add(D* definition) {
        if (!definition) return E_INVALIDARG;
        items.push_back(XRPtr<D>(definition));
        XamlInvalidateLayout();
        return S_OK;
    }
    HRESULT Clear() {
        items.clear();
        XamlInvalidateLayout();
        return S_OK;
    }
    HRESULT GetCount(int* count) const {
        if (!count) return E_POINTER;
        *count = static_cast<int>(items.size());
        return S_OK;
    }
    HRESULT GetItem(int index, D** item) const {
        if (!item) return E_POINTER;
        *item = nullptr;
        if (index < 0 || index >= static_cast<int>(items.size())) return E_INVALIDARG;
        *item = items[index].Get();
        (*item)->AddRef();
        return S_OK;
    }
    HRESULT IndexOf(D* definition, int* index) const {
        if (!index) return E_POINTER;
        *index = -1;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].Get() == definition) *index = static_cast<int>(i);
        return S_OK;
    }
    HRESULT RemoveAt(int index) {
        if (index < 0 || index >= static_cast<int>(items.size())) return E_INVALIDARG;
        items.erase(items.begin() + index);
        XamlInvalidateLayout();
        return S_OK;
    }
    HRESULT AddContentObject(IXRDependencyObject* child) override {
        D* definition = dynamic_cast<D*>(child);
        return definition ? Add(definition) : E_INVALIDARG;
    }
    std::vector<XRPtr<D>> items;
};

class IXRRowDefinitionCollection : public XRDefinitionCollection<IXRRowDefinition> {
public:
    const char* TypeName() const override { return "RowDefinitionCollection"; }
};
class IXRColumnDefinitionCollection : public XRDefinitionCollection<IXRColumnDefinition> {
public:
    const char* TypeName() const override { return "ColumnDefinitionCollection"; }
};

// ----------------------------------------------------------------- elements
// A text that few objects of a type hold (an element's tag): an empty one
// costs a pointer, not a string, in each of the others.
class XRSparseText {
public:
    XRSparseText& operator=(std::u16string text) {
        if (text.empty()) text_.reset();
        else if (text_) *text_ = std::move(text);
        else text_ = std::make_unique<std::u16string>(std::move(text));
        return *this;
    }
    const std::u16string& Text() const {
        static const std::u16string& empty = *new std::u16string;
        return text_ ? *text_ : empty;
    }
    operator const std::u16string&() const { return Text(); }

private:
    std::unique_ptr<std::u16string> text_;
};

class IXRUIElement : public IXRDependencyObject {
public:
    ~IXRUIElement() override;
    IXRUIElement* AsElement() const override { return const_cast<IXRUIElement*>(this); }

    HRESULT GetParent(IXRDependencyObject** parent) const;
    IXRUIElement* Parent() const { return parent_; }
    HRESULT GetVisibility(XRVisibility* value) const;
    HRESULT SetVisibility(XRVisibility value);
    HRESULT GetOpacity(float* value) const;
    HRESULT SetOpacity(float value);
    HRESULT GetIsHitTestVisible(bool* value) const;
    HRESULT SetIsHitTestVisible(bool value);
    HRESULT GetRenderTransform(IXRTransform** value) const;
    HRESULT SetRenderTransform(IXRTransform* value);
    HRESULT SetRenderTransformOrigin(const XRPoint* value);

    // Pointer capture: while captured, every move and the release go to
    // this element wherever the touch is.
    HRESULT CaptureMouse(bool* captured = nullptr);
    HRESULT ReleaseMouseCapture();

    HRESULT AddMouseLeftButtonDownEventHandler(XREvent<XRMouseButtonEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveMouseLeftButtonDownEventHandler(int token);
    HRESULT AddMouseLeftButtonUpEventHandler(XREvent<XRMouseButtonEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveMouseLeftButtonUpEventHandler(int token);
    HRESULT AddMouseMoveEventHandler(XREvent<XRMouseEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveMouseMoveEventHandler(int token);

    // The children the layout, the painter and the hit test walk, in
    // painting order (logical children and the runtime's own parts, such
    // as the text of a button whose content is a string).
    virtual int VisualChildCount() const { return 0; }
    virtual IXRUIElement* VisualChild(int /*index*/) const { return nullptr; }

    // Layout and painting, by the rules of each element type.
    virtual XRSize Measure(XRSize available) = 0;
    virtual void Arrange(XRRect finalRect) = 0;
    virtual void Render(PaintCanvas& canvas) = 0;

    // Input as the touch router delivers it; the base raises the events.
    virtual void OnPointerDown(XRMouseButtonEventArgs* args);
    virtual void OnPointerMove(XRMouseEventArgs* args);
    virtual void OnPointerUp(XRMouseButtonEventArgs* args);
    // Whether the element takes touches at all (enabled controls).
    virtual bool AcceptsInput() const { return isHitTestVisible; }
    // The text properties the element holds itself (texts and controls), for
    // the inheritance walks that every measure and paint of a text makes.
    virtual const XRTextStyle* OwnTextStyle() const { return nullptr; }

    // Placement in the tree. SetParent is the collections' business.
    void SetParent(IXRUIElement* parent);
    // The name scope this element's x:Name belongs to (set by the markup
    // loader) or, for elements made by code, the nearest ancestor's.
    void SetNameScope(std::shared_ptr<XRNameScope> scope) { nameScope_ = std::move(scope); }
    std::shared_ptr<XRNameScope> NameScope() const;
    const std::shared_ptr<XRNameScope>& OwnNameScope() const { return nameScope_; }
    // True when the element and all its ancestors are visible.
    bool IsVisibleInTree() const;

    XRVisibility visibility = XRVisibility_Visible;
    float opacity = 1;
    bool isHitTestVisible = true;
    XRPtr<IXRTransform> renderTransform;
    XRPoint renderTransformOrigin{0, 0};

    // The runtime's own records of the element for incremental work. Paint:
    // the screen extents of its own look and of its subtree at the last
    // paint, and whether a change named it since. Layout: its dirty marks
    // (self: its own layout changed; path: one below it did), and what its
    // last measure and arrange were given.
    struct PaintRecord {
        XRRect own;
        XRRect tree;
        bool painted = false;
        bool changed = false;
        // Something in the subtree changed or was laid out again.
        bool touched = true;
    } paintRecord;
    struct LayoutRecord {
        bool selfDirty = true;
        bool pathDirty = true;
        bool measured = false;
        bool arranged = false;
        uint32_t generation = 0;
        XRSize available;
        XRRect finalRect;
    } layoutRecord;

    // Results of the last layout, in screen coordinates before transforms.
    XRSize desiredSize;
    XRRect bounds;

    // The handlers of the element's events (those of a framework element
    // too), in one record made when the first is added: few of a page's
    // thousands of elements have any, and the five lists were a fifth of
    // every element to make and destroy at each page switch.
    struct EventHandlers {
        XREvent<XRMouseButtonEventArgs> mouseLeftButtonDown;
        XREvent<XRMouseButtonEventArgs> mouseLeftButtonUp;
        XREvent<XRMouseEventArgs> mouseMove;
        XREvent<XRRoutedEventArgs> loaded;
        XREvent<XRSizeChangedEventArgs> sizeChanged;
    };
    EventHandlers& Events();
    // Null while no handler was ever added.
    const EventHandlers* EventsIfAny() const { return events_.get(); }

    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;

protected:
    // Called first by the destructors of the elements that hold children:
    // a name scope that only this element holds ends with it, so its names
    // go at once rather than each by a search of the map as the elements
    // below are destroyed (a page's thousands of names, at every switch).
    void EndOwnNameScope();

    IXRUIElement* parent_ = nullptr;
    std::shared_ptr<XRNameScope> nameScope_;

private:
    std::unique_ptr<EventHandlers> events_;
};

// The element under capture, or null; cleared when it leaves the tree.
IXRUIElement* XamlCapturedElement();
void XamlSetCapturedElement(IXRUIElement* element);

class IXRFrameworkElement : public IXRUIElement {
public:
    ~IXRFrameworkElement() override;
    IXRFrameworkElement* AsFrameworkElement() const override { return const_cast<IXRFrameworkElement*>(this); }

    HRESULT GetName(std::string* name) const;
    HRESULT SetName(const char* name);
    const std::string& Name() const { return name_; }

    // Finds an element of this element's name scope by its x:Name.
    HRESULT FindName(const char* name, IXRDependencyObject** found) const;
    template <class T>
    HRESULT FindName(const char* name, T** found) const {
        if (!found) return E_POINTER;
        *found = nullptr;
        XRPtr<IXRDependencyObject> object;
        HRESULT hr = FindName(name, &object);
        if (FAILED(hr)) return hr;
        return XRQuery<T>(object.Get(), found);
    }

    HRESULT GetWidth(float* value) const;
    HRESULT SetWidth(float value);  // NaN: sized by layout
    HRESULT GetHeight(float* value) const;
    HRESULT SetHeight(float value);
    HRESULT GetActualWidth(float* value) const;
    HRESULT GetActualHeight(float* value) const;
    HRESULT GetMargin(XRThickness* value) const;
    HRESULT SetMargin(const XRThickness* value);
    HRESULT GetHorizontalAlignment(XRHorizontalAlignment* value) const;
    HRESULT SetHorizontalAlignment(XRHorizontalAlignment value);
    HRESULT GetVerticalAlignment(XRVerticalAlignment* value) const;
    HRESULT SetVerticalAlignment(XRVerticalAlignment value);
    HRESULT GetTag(std::u16string* value) const;
    HRESULT SetTag(const char16_t* value);

    // Attached properties by name: "Grid.Row", "Grid.Column",
    // "Grid.RowSpan", "Grid.ColumnSpan" (integers), "Canvas.Left",
    // "Canvas.Top", "Canvas.ZIndex".
    HRESULT SetAttachedProperty(const char* name, int value);
    HRESULT SetAttachedProperty(const char* name, float value);
    // The same by the property's place in that list, for markup read once
    // and built many times.
    HRESULT SetAttachedProperty(XRAttachedProperty property, int value);
    HRESULT SetAttachedProperty(XRAttachedProperty property, float value);
    // An integer one (up to Canvas.ZIndex) stored as the setter stores it,
    // the change not noted: for a build, which holds its marks until the
    // element is in a tree.
    void StoreAttachedInt(XRAttachedProperty property, int value);
    HRESULT GetAttachedProperty(const char* name, int* value) const;
    HRESULT GetAttachedProperty(const char* name, float* value) const;

    HRESULT AddLoadedEventHandler(XREvent<XRRoutedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveLoadedEventHandler(int token);
    HRESULT AddSizeChangedEventHandler(XREvent<XRSizeChangedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveSizeChangedEventHandler(int token);
    // Raised once, the first time the element is laid out inside the host.
    void RaiseLoadedOnce();

    // Layout shared by every element type: margins, explicit and limit
    // sizes, alignment; the type's own rules go into the overrides.
    // Both skip an element whose layout and subtree are clean and whose
    // offer is the one of its last layout, keeping what that gave.
    XRSize Measure(XRSize available) override;
    void Arrange(XRRect finalRect) override;
    XRSize MeasureCore(XRSize available);
    void ArrangeCore(XRRect finalRect);
    virtual XRSize MeasureOverride(XRSize available);
    // Arranges the content inside the element's own box (bounds).
    virtual void ArrangeOverride(XRRect box);
    void Render(PaintCanvas& canvas) override;
    // Paints the element's own appearance; Render paints the children after it.
    virtual void RenderOverride(PaintCanvas& canvas);

    float width = NAN;
    float height = NAN;
    float minWidth = 0;
    float minHeight = 0;
    float maxWidth = INFINITY;
    float maxHeight = INFINITY;
    XRThickness margin;
    XRHorizontalAlignment horizontalAlignment = XRHorizontalAlignment_Stretch;
    XRVerticalAlignment verticalAlignment = XRVerticalAlignment_Stretch;
    XRSparseText tag;
    int gridRow = 0;
    int gridColumn = 0;
    int gridRowSpan = 1;
    int gridColumnSpan = 1;
    float canvasLeft = 0;
    float canvasTop = 0;
    int canvasZIndex = 0;
    XRPtr<IXRStyle> style;
    XRPtr<IXRResourceDictionary> resources;

    bool loadedRaised = false;
    XRSize lastSize;  // the size SizeChanged last reported
    // The scope the element's x:Name is registered in; the name leaves it
    // with the element.
    std::weak_ptr<XRNameScope> registeredIn;

    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;

private:
    std::string name_;
};

class IXRPanel : public IXRFrameworkElement {
public:
    IXRPanel();
    ~IXRPanel() override;
    HRESULT GetChildren(IXRUIElementCollection** children) const;
    HRESULT GetBackground(IXRBrush** value) const;
    HRESULT SetBackground(IXRBrush* value);
    IXRUIElementCollection& Children() const { return *children_; }
    int VisualChildCount() const override { return children_->Count(); }
    IXRUIElement* VisualChild(int index) const override { return children_->At(index); }
    // A panel with a background takes the touches of its whole box.
    XRPtr<IXRBrush> background;

    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
    void RenderOverride(PaintCanvas& canvas) override;

private:
    XRPtr<IXRUIElementCollection> children_;
};

// A counted part that most objects of its owner's type never use, made the
// first time it is asked for (Get, ->). IfMade reads it without making it:
// null until then.
template <class T>
class XRMadeOnUse {
public:
    T* Get() const {
        if (!part_) part_ = XRMake<T>();
        return part_.Get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T* IfMade() const { return part_.Get(); }

private:
    mutable XRPtr<T> part_;
};

class IXRGrid : public IXRPanel {
public:
    const char* TypeName() const override { return "Grid"; }
    HRESULT GetRowDefinitions(IXRRowDefinitionCollection** value) const;
    HRESULT GetColumnDefinitions(IXRColumnDefinitionCollection** value) const;
    // Most grids of a page have no definitions: the collections are made
    // when first asked for (by code, or by the markup's property elements).
    XRMadeOnUse<IXRRowDefinitionCollection> rowDefinitions;
    XRMadeOnUse<IXRColumnDefinitionCollection> columnDefinitions;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
};

class IXRStackPanel : public IXRPanel {
public:
    const char* TypeName() const override { return "StackPanel"; }
    HRESULT GetOrientation(XROrientation* value) const;
    HRESULT SetOrientation(XROrientation value);
    XROrientation orientation = XROrientation_Vertical;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
};

class IXRCanvas : public IXRPanel {
public:
    const char* TypeName() const override { return "Canvas"; }
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
};

class IXRBorder : public IXRFrameworkElement {
public:
    ~IXRBorder() override;
    const char* TypeName() const override { return "Border"; }
    HRESULT GetChild(IXRUIElement** value) const;
    HRESULT SetChild(IXRUIElement* value);
    HRESULT SetBackground(IXRBrush* value);
    HRESULT SetBorderBrush(IXRBrush* value);
    HRESULT SetBorderThickness(const XRThickness* value);
    HRESULT SetCornerRadius(const XRCornerRadius* value);
    int VisualChildCount() const override { return child ? 1 : 0; }
    IXRUIElement* VisualChild(int) const override { return child.Get(); }
    XRPtr<IXRUIElement> child;
    XRPtr<IXRBrush> background;
    XRPtr<IXRBrush> borderBrush;
    XRThickness borderThickness;
    XRCornerRadius cornerRadius;
    XRThickness padding;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// Font and colour properties that a text takes from the nearest ancestor
// that sets them (a button's caption takes the button's font).
struct XRTextStyle {
    std::optional<float> fontSize;
    std::optional<int> fontWeight;  // 400 normal, 700 bold
    std::optional<std::string> fontFamily;
    std::optional<bool> italic;
    XRPtr<IXRBrush> foreground;
};

class IXRTextBlock : public IXRFrameworkElement {
public:
    const char* TypeName() const override { return "TextBlock"; }
    HRESULT GetText(std::u16string* value) const;
    HRESULT SetText(const char16_t* value);
    HRESULT SetText(const std::u16string& value) { return SetText(value.c_str()); }
    HRESULT GetForeground(IXRBrush** value) const;
    HRESULT SetForeground(IXRBrush* value);
    HRESULT GetFontSize(float* value) const;
    HRESULT SetFontSize(float value);
    HRESULT GetFontWeight(int* value) const;
    HRESULT SetFontWeight(int value);
    HRESULT SetFontFamily(const char* value);
    HRESULT SetTextAlignment(XRTextAlignment value);
    HRESULT SetTextWrapping(XRTextWrapping value);
    HRESULT GetTextDecorations(XRTextDecorations* value) const;
    HRESULT SetTextDecorations(XRTextDecorations value);
    std::u16string text;
    XRTextStyle textStyle;
    XRTextAlignment textAlignment = XRTextAlignment_Left;
    XRTextWrapping textWrapping = XRTextWrapping_NoWrap;
    XRTextDecorations textDecorations = XRTextDecorations_None;
    float lineHeight = NAN;
    XRThickness padding;
    // The lines' size at the last measure and the width they were broken
    // within: how far the painted text may reach beyond the element's box.
    XRSize measuredLines;
    float measuredWidth = NAN;
    // A wrapping text with a word too long for its width is set one font
    // step smaller (the last measure decides), rather than cut inside it.
    bool wordShrunk = false;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
    const XRTextStyle* OwnTextStyle() const override { return &textStyle; }
};

// The font, weight, size and brush a text of this element paints with,
// after inheritance (defaults: 14 px, 400, "Tahoma", opaque black).
float EffectiveFontSize(const IXRUIElement* element);
int EffectiveFontWeight(const IXRUIElement* element);
// The family is the one stored in the element that sets it, valid while
// that element and its style stay.
const std::string& EffectiveFontFamily(const IXRUIElement* element);
bool EffectiveItalic(const IXRUIElement* element);
IXRBrush* EffectiveForeground(const IXRUIElement* element);
const XRTextStyle* TextStyleOf(const IXRUIElement* element);

class IXRControl : public IXRFrameworkElement {
public:
    HRESULT GetIsEnabled(bool* value) const;
    HRESULT SetIsEnabled(bool value);
    HRESULT GetForeground(IXRBrush** value) const;
    HRESULT SetForeground(IXRBrush* value);
    HRESULT GetBackground(IXRBrush** value) const;
    HRESULT SetBackground(IXRBrush* value);
    HRESULT SetBorderBrush(IXRBrush* value);
    HRESULT SetBorderThickness(const XRThickness* value);
    HRESULT GetFontSize(float* value) const;
    HRESULT SetFontSize(float value);
    HRESULT GetFontWeight(int* value) const;
    HRESULT SetFontWeight(int value);
    HRESULT SetFontFamily(const char* value);
    HRESULT AddIsEnabledChangedEventHandler(XREvent<XRBoolChangedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveIsEnabledChangedEventHandler(int token);
    // Enabled here and in every ancestor control.
    bool IsEnabledInTree() const;
    bool AcceptsInput() const override { return isHitTestVisible && IsEnabledInTree(); }
    const XRTextStyle* OwnTextStyle() const override { return &textStyle; }

    bool isEnabled = true;
    XRTextStyle textStyle;
    XRPtr<IXRBrush> background;
    XRPtr<IXRBrush> borderBrush;
    XRThickness borderThickness;
    XRThickness padding;
    XRHorizontalAlignment horizontalContentAlignment = XRHorizontalAlignment_Center;
    XRVerticalAlignment verticalContentAlignment = XRVerticalAlignment_Center;
    bool isTabStop = true;
    int tabIndex = 0;
    XREvent<XRBoolChangedEventArgs> isEnabledChanged;

    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// Content: a text (shown through a text block of the runtime's own) or an
// element.
class IXRContentControl : public IXRControl {
public:
    IXRContentControl();
    ~IXRContentControl() override;
    HRESULT GetContent(XRValue* value) const;
    HRESULT SetContent(const char16_t* text);
    HRESULT SetContent(IXRUIElement* element);
    HRESULT ClearContent();
    // The element shown as content: the caller's element or the text block.
    IXRUIElement* ContentElement() const;
    int VisualChildCount() const override { return ContentElement() ? 1 : 0; }
    IXRUIElement* VisualChild(int) const override { return ContentElement(); }

    bool contentIsText = false;
    XRPtr<IXRUIElement> contentElement;
    XRPtr<IXRTextBlock> contentText;  // the presenter of a text content

    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
};

class IXRUserControl : public IXRContentControl {
public:
    const char* TypeName() const override { return "UserControl"; }
};

class IXRButtonBase : public IXRContentControl {
public:
    HRESULT AddClickEventHandler(XREvent<XRRoutedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveClickEventHandler(int token);
    HRESULT GetIsPressed(bool* value) const;
    // Raises Click and whatever the button type does on a click.
    virtual void OnClick();
    void OnPointerDown(XRMouseButtonEventArgs* args) override;
    void OnPointerMove(XRMouseEventArgs* args) override;
    void OnPointerUp(XRMouseButtonEventArgs* args) override;
    XRClickMode clickMode = XRClickMode_Release;
    bool isPressed = false;
    XREvent<XRRoutedEventArgs> click;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRButton : public IXRButtonBase {
public:
    const char* TypeName() const override { return "Button"; }
};

// Repeats its Click while held: first after `delay`, then every `interval`
// milliseconds (driven by the processing loop's clock).
class IXRRepeatButton : public IXRButtonBase {
public:
    const char* TypeName() const override { return "RepeatButton"; }
    int delay = 250;
    int interval = 100;
    uint64_t nextRepeatMs = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
};

class IXRToggleButton : public IXRButtonBase {
public:
    const char* TypeName() const override { return "ToggleButton"; }
    // Empty: the undetermined state of a three-state button.
    HRESULT GetIsChecked(bool* value) const;
    HRESULT SetIsChecked(bool value);
    HRESULT AddCheckedEventHandler(XREvent<XRRoutedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveCheckedEventHandler(int token);
    HRESULT AddUncheckedEventHandler(XREvent<XRRoutedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveUncheckedEventHandler(int token);
    void OnClick() override;
    virtual void ApplyChecked(std::optional<bool> value);
    std::optional<bool> isChecked = false;
    bool isThreeState = false;
    XREvent<XRRoutedEventArgs> checkedEvent;
    XREvent<XRRoutedEventArgs> uncheckedEvent;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// Check boxes, radio buttons and list items put their caption at the left
// of their box, as text boxes put their text.
class IXRCheckBox : public IXRToggleButton {
public:
    IXRCheckBox() { horizontalContentAlignment = XRHorizontalAlignment_Left; }
    const char* TypeName() const override { return "CheckBox"; }
    void RenderOverride(PaintCanvas& canvas) override;
};

// Checking one radio button unchecks the others of its group: those of the
// same GroupName under the same root, or without one, its siblings.
class IXRRadioButton : public IXRToggleButton {
public:
    IXRRadioButton() { horizontalContentAlignment = XRHorizontalAlignment_Left; }
    const char* TypeName() const override { return "RadioButton"; }
    void OnClick() override;  // a click never unchecks a radio button
    void ApplyChecked(std::optional<bool> value) override;
    std::string groupName;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRTextBox : public IXRControl {
public:
    IXRTextBox() { horizontalContentAlignment = XRHorizontalAlignment_Left; }
    const char* TypeName() const override { return "TextBox"; }
    HRESULT GetText(std::u16string* value) const;
    HRESULT SetText(const char16_t* value);
    HRESULT GetSelectionStart(int* value) const;
    HRESULT SetSelectionStart(int value);  // the caret position
    HRESULT Focus(bool* focused = nullptr);
    bool HasFocus() const;
    void OnPointerDown(XRMouseButtonEventArgs* args) override;
    std::u16string text;
    int selectionStart = 0;
    XRTextAlignment textAlignment = XRTextAlignment_Left;
    XRTextWrapping textWrapping = XRTextWrapping_NoWrap;
    int maxLength = 0;  // 0: no limit
    bool isReadOnly = false;
    bool acceptsReturn = false;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// The text box with the keyboard focus (the caret shows there), or null.
IXRTextBox* XamlFocusedTextBox();

class IXRRangeBase : public IXRControl {
public:
    HRESULT GetValue(float* value) const;
    HRESULT SetValue(float value);  // kept within minimum and maximum
    HRESULT GetMinimum(float* value) const;
    HRESULT SetMinimum(float value);
    HRESULT GetMaximum(float* value) const;
    HRESULT SetMaximum(float value);
    HRESULT AddValueChangedEventHandler(XREvent<XRValueChangedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveValueChangedEventHandler(int token);
    float minimum = 0;
    float maximum = 1;
    float value = 0;
    float smallChange = 0.1f;
    float largeChange = 1;
    XREvent<XRValueChangedEventArgs> valueChanged;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;

protected:
    void CoerceAndRaise(float requested);
};

class IXRSlider : public IXRRangeBase {
public:
    IXRSlider() { maximum = 10; }
    const char* TypeName() const override { return "Slider"; }
    // A touch or a drag along the track moves the thumb there.
    void OnPointerDown(XRMouseButtonEventArgs* args) override;
    void OnPointerMove(XRMouseEventArgs* args) override;
    void OnPointerUp(XRMouseButtonEventArgs* args) override;
    XROrientation orientation = XROrientation_Horizontal;
    bool isDirectionReversed = false;
    bool dragging = false;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRProgressBar : public IXRRangeBase {
public:
    IXRProgressBar() { maximum = 100; }
    const char* TypeName() const override { return "ProgressBar"; }
    bool isIndeterminate = false;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRListBoxItem : public IXRContentControl {
public:
    IXRListBoxItem() { horizontalContentAlignment = XRHorizontalAlignment_Left; }
    const char* TypeName() const override { return "ListBoxItem"; }
    bool isSelected = false;
    void OnPointerUp(XRMouseButtonEventArgs* args) override;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRListBox : public IXRControl {
public:
    IXRListBox();
    ~IXRListBox() override;
    const char* TypeName() const override { return "ListBox"; }
    HRESULT GetItems(IXRUIElementCollection** items) const;
    // A text item is shown in a list-box item of its own.
    HRESULT AddItem(const char16_t* text);
    HRESULT AddItem(IXRUIElement* element);
    HRESULT GetSelectedIndex(int* value) const;
    HRESULT SetSelectedIndex(int value);  // -1: none
    HRESULT AddSelectionChangedEventHandler(XREvent<XRSelectionChangedEventArgs>::Handler handler, int* token = nullptr);
    HRESULT RemoveSelectionChangedEventHandler(int token);
    HRESULT GetVerticalOffset(float* value) const;
    HRESULT ScrollToVerticalOffset(float value);
    int VisualChildCount() const override { return items_->Count(); }
    IXRUIElement* VisualChild(int index) const override { return items_->At(index); }
    int selectedIndex = -1;
    float verticalOffset = 0;
    XREvent<XRSelectionChangedEventArgs> selectionChanged;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
    void Render(PaintCanvas& canvas) override;

private:
    XRPtr<IXRUIElementCollection> items_;
};

class IXRScrollViewer : public IXRContentControl {
public:
    const char* TypeName() const override { return "ScrollViewer"; }
    HRESULT GetVerticalOffset(float* value) const;
    HRESULT GetHorizontalOffset(float* value) const;
    HRESULT ScrollToVerticalOffset(float value);
    HRESULT ScrollToHorizontalOffset(float value);
    // A drag on the content scrolls it.
    void OnPointerDown(XRMouseButtonEventArgs* args) override;
    void OnPointerMove(XRMouseEventArgs* args) override;
    void OnPointerUp(XRMouseButtonEventArgs* args) override;
    XRScrollBarVisibility horizontalScrollBarVisibility = XRScrollBarVisibility_Disabled;
    XRScrollBarVisibility verticalScrollBarVisibility = XRScrollBarVisibility_Visible;
    float horizontalOffset = 0;
    float verticalOffset = 0;
    XRSize extent;  // the content's size, set by layout
    bool dragging = false;
    XRPoint dragStart;
    XRPoint dragStartOffset;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void ArrangeOverride(XRRect box) override;
    void Render(PaintCanvas& canvas) override;
};

// ------------------------------------------------------------------- images
class IXRImageSource : public IXRDependencyObject {};

// An image from a file path or an image resource of the program.
class IXRBitmapImage : public IXRImageSource {
public:
    const char* TypeName() const override { return "BitmapImage"; }
    HRESULT SetUriSource(const char* path);
    HRESULT GetUriSource(std::string* path) const;
    std::string uriSource;
    std::shared_ptr<void> decoded;  // the painter's decoded image, made on first use
    std::string decodeError;
};

// A bitmap whose pixels the program writes (the chart bitmap). The pixel
// buffer belongs to the bitmap; Lock/Unlock guard a change of the buffer
// against the painter, which reads it under the same lock.
class IXRImage;
class IXRWriteableBitmap : public IXRImageSource {
public:
    IXRWriteableBitmap();
    ~IXRWriteableBitmap() override;
    const char* TypeName() const override { return "WriteableBitmap"; }
    HRESULT Init(int width, int height);
    // The same, the first `count` pixels a copy of `first` and the rest
    // zero: a bitmap made to show a picture is written once, not cleared
    // first (the chart's 2.4 MB at every page switch).
    HRESULT Init(int width, int height, const uint32_t* first, size_t count);
    HRESULT Lock();
    HRESULT Unlock();
    HRESULT GetPixels(uint32_t** pixels);  // null after FreePixels
    HRESULT FreePixels();
    HRESULT Invalidate();
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool hasPixels = false;
    std::recursive_mutex* LockObject() { return &lock_; }
    // Set by Invalidate (any thread), taken by the next paint, which then
    // repaints the images in shownBy (user-interface thread) and nothing else.
    std::atomic<bool> pixelsChanged{false};
    std::vector<IXRImage*> shownBy;

private:
    std::recursive_mutex lock_;
};

class IXRImage : public IXRFrameworkElement {
public:
    ~IXRImage() override;
    const char* TypeName() const override { return "Image"; }
    HRESULT GetSource(IXRImageSource** value) const;
    HRESULT SetSource(IXRImageSource* value);
    HRESULT SetStretch(XRStretch value);
    XRPtr<IXRImageSource> source;
    XRStretch stretch = XRStretch_Uniform;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// ------------------------------------------------------------------- shapes
class IXRShape : public IXRFrameworkElement {
public:
    IXRShape();
    HRESULT GetFill(IXRBrush** value) const;
    HRESULT SetFill(IXRBrush* value);
    HRESULT GetStroke(IXRBrush** value) const;
    HRESULT SetStroke(IXRBrush* value);
    HRESULT GetStrokeThickness(float* value) const;
    HRESULT SetStrokeThickness(float value);
    HRESULT GetStrokeDashArray(IXRDoubleCollection** value) const;
    HRESULT SetStrokeDashArray(IXRDoubleCollection* value);
    XRPtr<IXRBrush> fill;
    XRPtr<IXRBrush> stroke;
    float strokeThickness = 1;
    XRPtr<IXRDoubleCollection> strokeDashArray;
    XRPenLineCap strokeStartLineCap = XRPenLineCap_Flat;
    XRPenLineCap strokeEndLineCap = XRPenLineCap_Flat;
    XRPenLineJoin strokeLineJoin = XRPenLineJoin_Miter;
    XRStretch stretch = XRStretch_None;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
};

class IXRRectangle : public IXRShape {
public:
    IXRRectangle() { stretch = XRStretch_Fill; }
    const char* TypeName() const override { return "Rectangle"; }
    HRESULT SetRadiusX(float value);
    HRESULT SetRadiusY(float value);
    float radiusX = 0;
    float radiusY = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXREllipse : public IXRShape {
public:
    IXREllipse() { stretch = XRStretch_Fill; }
    const char* TypeName() const override { return "Ellipse"; }
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRLine : public IXRShape {
public:
    const char* TypeName() const override { return "Line"; }
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRPolyline : public IXRShape {
public:
    IXRPolyline();
    const char* TypeName() const override { return "Polyline"; }
    HRESULT GetPoints(IXRPointCollection** value) const;
    HRESULT SetPoints(IXRPointCollection* value);
    XRPtr<IXRPointCollection> points;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

class IXRPath : public IXRShape {
public:
    const char* TypeName() const override { return "Path"; }
    HRESULT SetData(const char* data);  // the path mini-language
    std::string data;
    std::shared_ptr<void> geometry;  // the painter's parsed geometry
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    XRSize MeasureOverride(XRSize available) override;
    void RenderOverride(PaintCanvas& canvas) override;
};

// -------------------------------------------------------- styles, resources
struct XRSetter {
    std::string property;
    std::string text;                    // a text value
    XRPtr<IXRDependencyObject> object;   // or an object value
};

class IXRStyle : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "Style"; }
    std::string targetType;
    XRPtr<IXRStyle> basedOn;
    std::vector<XRSetter> setters;
    // Applies the setters, those of the base style first.
    HRESULT ApplyTo(IXRDependencyObject* target, XamlLoadContext* context) const;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
};

// A markup Setter while it is read; folded into its style's setters.
class IXRSetter : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "Setter"; }
    XRSetter setter;
    HRESULT SetPropertyText(const std::string& name, const std::string& value, XamlLoadContext* context) override;
    HRESULT SetPropertyObject(const std::string& name, IXRDependencyObject* value) override;
    HRESULT AddContentObject(IXRDependencyObject* child) override;
};

class IXRResourceDictionary : public IXRDependencyObject {
public:
    const char* TypeName() const override { return "ResourceDictionary"; }
    HRESULT Add(const std::string& key, IXRDependencyObject* value);
    IXRDependencyObject* Find(const std::string& key) const;
    std::map<std::string, XRPtr<IXRDependencyObject>> entries;
};

// ------------------------------------------------------------ object factory
// Creates an object of a markup type name ("Grid", "SolidColorBrush");
// empty for an unknown or abstract type.
XRPtr<IXRDependencyObject> CreateXamlObject(const std::string& typeName);
// The markup type names the factory knows.
std::vector<std::string> XamlObjectTypeNames();

// ----------------------------------------------------------- value parsing
// The markup forms of property values.
bool ParseXamlFloat(const std::string& text, float* value);  // "Auto" is NaN
bool ParseXamlInt(const std::string& text, int* value);
bool ParseXamlBool(const std::string& text, bool* value);
bool ParseXamlColor(const std::string& text, XRColor* value);  // "#RGB", "#ARGB", "#RRGGBB", "#AARRGGBB", named colours
bool ParseXamlThickness(const std::string& text, XRThickness* value);  // 1, 2 or 4 numbers
bool ParseXamlCornerRadius(const std::string& text, XRCornerRadius* value);
bool ParseXamlPoint(const std::string& text, XRPoint* value);
bool ParseXamlGridLength(const std::string& text, XRGridLength* value);  // "Auto", "*", "2*", "40"
bool ParseXamlPointList(const std::string& text, std::vector<XRPoint>* points);
bool ParseXamlDoubleList(const std::string& text, std::vector<float>* values);
int ParseXamlFontWeight(const std::string& text);  // -1 when unknown
// Markup texts are UTF-8; element texts are UTF-16.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);  // defined with the text painter

// ------------------------------------------------------------ the element tree
// One element a line: depth, type, name, visibility, state, a range's
// "value=N", text,
// "clipped" for a shown text that does not fit its box, and "@x,y,w,h",
// its box of the last layout (the `tree` view).
std::string DescribeElementTree(IXRUIElement* root);

// Whether a shown text does not fit: a line wider than its box, more lines
// than its box is tall, or the box reaching out of an enclosing one (a
// scroll viewer's content excepted: it scrolls). The tree marks it clipped.
bool XamlTextClipped(IXRTextBlock* block);
