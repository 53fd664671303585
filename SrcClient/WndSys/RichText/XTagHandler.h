#pragma once
// The handlers of the mark-up tags, each registered under its tag names.
#include "XTagParser.h"

class XTagHandlerMgr;

class XTagHandler {
public:
    virtual bool Handle(XTagParser* parser, const XTag& tag) = 0;

protected:
    ~XTagHandler() {}
};

// "color", "bck_color", "font", "linespace", "halign".
class XTextFmtHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
    // Named colours all mean white.
    WPixel GetColor(const std::string& name);
};

class XBrHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

// "image", "linkimage".
class XTagImageHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

class XSepHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

// "col_begin", "col_end".
class XTagColumnParser : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

class XTagLinkHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

// "text": its argument as plain text in the current style, with no language keys; the
// chat line writes typed back-quotes this way.
class XTagTextHandler : public XTagHandler {
public:
    bool Create();
    bool Handle(XTagParser* parser, const XTag& tag) override;
};

// Reads "r,g,b" into `out` when the value begins with a digit and has three parts;
// otherwise `out` is left as it is. False when the value does not begin with a digit.
bool ReadTagColor(const std::string& value, WPixel& out);
