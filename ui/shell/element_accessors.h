// Accessors that read or change one property of child i of a panel, or of
// an element held in a reference, hiding the runtime's interface queries.
// S_OK when the element was reached, E_FAIL when the reference is empty,
// the child is missing or of none of the kinds the accessor accepts; then
// nothing changes. Texts are Windows-1252; formatted texts keep at most
// 1023 characters. A visibility flag shows only when it is 1; the other
// flags count as true when not 0.
#pragma once
#include <cstdint>

#include "platform/xaml/xaml_application.h"

constexpr int kAccessorTextLength = 1024;

HRESULT SetChildText(const XRPtr<IXRGrid>& grid, int index, const char* first, const char* second);
HRESULT SetChildString(const XRPtr<IXRGrid>& grid, int index, const char16_t* text);
HRESULT SetTextBlockText(const XRPtr<IXRTextBlock>& block, const char* first, const char* second);

HRESULT SetChildVisible(const XRPtr<IXRGrid>& grid, int index, int flag);
HRESULT SetStackChildVisible(const XRPtr<IXRStackPanel>& panel, int index, int flag);
// Any element held in a reference: grids, buttons, rectangles, polylines,
// text blocks, images and the embedded user controls alike.
HRESULT SetElementVisible(IXRUIElement* element, int flag);
HRESULT SetUserControlVisible(IXRCustomUserControl* control, int flag);
bool IsElementVisible(const XRPtr<IXRGrid>& grid);
// The names the pages use, one per kind of reference.
inline HRESULT SetButtonVisible(const XRPtr<IXRButton>& e, int flag) { return SetElementVisible(e.Get(), flag); }
inline HRESULT SetRectangleVisible(const XRPtr<IXRRectangle>& e, int flag) { return SetElementVisible(e.Get(), flag); }
inline HRESULT SetPolylineVisible(const XRPtr<IXRPolyline>& e, int flag) { return SetElementVisible(e.Get(), flag); }
inline HRESULT SetTextBlockVisible(IXRTextBlock* e, int flag) { return SetElementVisible(e, flag); }
inline HRESULT SetImageVisible(const XRPtr<IXRImage>& e, int flag) { return SetElementVisible(e.Get(), flag); }
inline HRESULT SetBargraphDMMVisible(IXRCustomUserControl* c, int flag) { return SetUserControlVisible(c, flag); }
inline HRESULT SetBargraphEPAVisible(IXRCustomUserControl* c, int flag) { return SetUserControlVisible(c, flag); }
inline HRESULT SetBargraphDMM10ChannelsVisible(IXRCustomUserControl* c, int flag) {
    return SetUserControlVisible(c, flag);
}
inline HRESULT SetStatusControlVisible(IXRCustomUserControl* c, int flag) { return SetUserControlVisible(c, flag); }

HRESULT SetChildChecked(const XRPtr<IXRGrid>& grid, int index, int flag);
HRESULT SetCheckBoxChecked(const XRPtr<IXRCheckBox>& box, int flag);
HRESULT SetChildEnabled(const XRPtr<IXRGrid>& grid, int index, int flag);
HRESULT SetButtonEnabled(const XRPtr<IXRButton>& button, int flag);
HRESULT SetChildRangeValue(const XRPtr<IXRGrid>& grid, int index, float value);

HRESULT SetChildOpacity(const XRPtr<IXRGrid>& grid, int index, float opacity);
HRESULT SetElementOpacity(IXRUIElement* element, float opacity);
inline HRESULT SetTextBlockOpacity(const XRPtr<IXRTextBlock>& e, float opacity) {
    return SetElementOpacity(e.Get(), opacity);
}
inline HRESULT SetBorderOpacity(const XRPtr<IXRBorder>& e, float opacity) { return SetElementOpacity(e.Get(), opacity); }
HRESULT SetChildFontWeight(const XRPtr<IXRGrid>& grid, int index, int bold);
HRESULT SetChildFontSize(const XRPtr<IXRGrid>& grid, int index, float size);
// brush, or when it is empty a new brush of colour (0x00RRGGBB).
HRESULT SetChildTextColour(const XRPtr<IXRGrid>& grid, int index, IXRSolidColorBrush* brush, uint32_t colour);
HRESULT SetChildTextBoxBackground(const XRPtr<IXRGrid>& grid, int index, IXRSolidColorBrush* brush,
                                  uint32_t colour);
HRESULT SetChildFill(const XRPtr<IXRGrid>& grid, int index, IXRSolidColorBrush* brush, uint32_t colour);
HRESULT SetChildStroke(const XRPtr<IXRGrid>& grid, int index, IXRSolidColorBrush* brush, uint32_t colour);
HRESULT SetChildStrokeThickness(const XRPtr<IXRGrid>& grid, int index, float thickness);
HRESULT SetPanelBackgroundColour(const XRPtr<IXRGrid>& grid, IXRSolidColorBrush* brush, uint32_t colour);

int GetChildGridRow(const XRPtr<IXRGrid>& grid, int index);
HRESULT SetChildGridRow(const XRPtr<IXRGrid>& grid, int index, int row);
HRESULT SetChildGridColumn(const XRPtr<IXRGrid>& grid, int index, int column);
HRESULT SetGridColumnWidth(const XRPtr<IXRGrid>& grid, int column, float width);
HRESULT SetChildHeight(const XRPtr<IXRGrid>& grid, int index, float height);
HRESULT SetChildMargin(const XRPtr<IXRGrid>& grid, int index, float left, float top, float right, float bottom);
HRESULT SetChildRenderTransform(const XRPtr<IXRGrid>& grid, int index, IXRTransform* transform);

HRESULT GetChildCount(const XRPtr<IXRGrid>& grid, int* count);
HRESULT ClearChildren(const XRPtr<IXRGrid>& grid);
HRESULT AddChild(const XRPtr<IXRGrid>& grid, IXRUIElement* element);
HRESULT GetChildButton(const XRPtr<IXRGrid>& grid, int index, XRPtr<IXRButton>* button);
HRESULT GetChildGrid(const XRPtr<IXRGrid>& grid, int index, XRPtr<IXRGrid>* child);
HRESULT GetChildTextBlock(const XRPtr<IXRGrid>& grid, int index, XRPtr<IXRTextBlock>* block);
HRESULT GetChildTextBox(const XRPtr<IXRGrid>& grid, int index, XRPtr<IXRTextBox>* box);
HRESULT GetChildBorder(const XRPtr<IXRGrid>& grid, int index, XRPtr<IXRBorder>* border);
HRESULT GetTextBlockContent(IXRBorder* border, XRPtr<IXRTextBlock>* block);

// The element's position in its parent grid's children; -1 when it has no
// parent, the parent is not a grid, or a step fails.
int IndexInParent(IXRDependencyObject* element);
// The same for a check box: the row finders of the item tables use it.
int CheckBoxIndexInParent(IXRDependencyObject* element);
