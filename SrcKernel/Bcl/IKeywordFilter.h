#pragma once
// Masks forbidden words in chat text and checks proposed names.
#include <string>

#include "WString.h"

class IKeywordFilter {
public:
    virtual bool IsValidName(const std::string& name) = 0;
    virtual bool IsValidName(const WString& name) = 0;
    // Masks every listed word with '*' bytes; true when anything was masked.
    virtual bool Filter(std::string& text) = 0;
    // False when any listed word occurs in the text.
    virtual bool IsLegalString(const std::string& text) = 0;

protected:
    ~IKeywordFilter() {}
};
