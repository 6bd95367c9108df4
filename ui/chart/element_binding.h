// The binding of a chart page's generated element table: one lookup per row
// in order, each checked for the kind it is bound as.
#pragma once
#include "platform/xaml/xaml_application.h"

// True when object is of the kind a binding row names ("Grid", "Button",
// ...; any other kind is one of the program's own user controls).
bool ElementIsOfKind(IXRDependencyObject* object, const char* kind);

// Looks up every row's name under base into elements[row]; E_FAIL when one
// is missing or of another kind, the others bound all the same.
template <class Row>
HRESULT BindElementRows(IXRCustomUserControlBase* base, const Row* rows, int count,
                        XRPtr<IXRDependencyObject>* elements) {
    HRESULT result = S_OK;
    for (int e = 0; e < count; ++e) {
        elements[e] = nullptr;
        XRPtr<IXRDependencyObject> found;
        // A lookup goes on after a miss: the page hooks what it found.
        if (!base || FAILED(base->FindName(rows[e].name, &found)) || !found || !ElementIsOfKind(found.Get(), rows[e].kind)) {
            result = E_FAIL;
            continue;
        }
        elements[e] = found;
    }
    return result;
}

// The entry of slot in the value panel the model shows: the ten-channel
// model's 14 tiles, or else the 24; null outside it.
template <class Element, int Wide, int Narrow>
const Element* StripSlot(const Element (&wide)[Wide], const Element (&narrow)[Narrow], bool tenChannels, int slot) {
    if (tenChannels) return slot >= 0 && slot < Narrow ? &narrow[slot] : nullptr;
    return slot >= 0 && slot < Wide ? &wide[slot] : nullptr;
}
