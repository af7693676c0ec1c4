// A typed pointer to a component that reads null once the component is deleted. The desktop, the forms,
// the popup layer and the menus keep their references to components in these, so that a component
// deleted during dispatch (a listener that closes its own form, an owner that deletes a popup) never
// leaves a dangling pointer behind.
#pragma once

#include "gui/qel_component.h"

namespace qel {

template <class T>
class WEAK {
public:
    WEAK() = default;
    WEAK(T* p) : ref_(p) {}  // NOLINT(google-explicit-constructor): assigned like the pointer it replaces
    WEAK& operator=(T* p) {
        ref_ = COMPONENT::WEAKREF(p);
        return *this;
    }

    // The component, or null when none was set or it has been deleted since.
    T* Get() const { return static_cast<T*>(ref_.Get()); }
    operator T*() const { return Get(); }  // NOLINT(google-explicit-constructor)
    T* operator->() const { return Get(); }

private:
    COMPONENT::WEAKREF ref_;
};

}  // namespace qel
