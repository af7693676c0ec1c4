// Root of every toolkit class: a class name and a free integer tag.
#pragma once

#include <cstdint>
#include <string>

namespace qel {

class OBJECT {
public:
    OBJECT() = default;
    virtual ~OBJECT() = default;

    OBJECT(const OBJECT&) = delete;
    OBJECT& operator=(const OBJECT&) = delete;

    // The class's own name without namespace ("OBJECT", "IMAGE", "FORM" ...). Callers that must recognise
    // a class compare this name.
    const std::string& ClassName() const { return className_; }

    // Free integer set by the creator; listeners read it to tell senders apart.
    int32_t Tag = 0;

protected:
    // Each derived constructor names its own class.
    void SetClassName(std::string name) { className_ = std::move(name); }

private:
    std::string className_ = "OBJECT";
};

}  // namespace qel
