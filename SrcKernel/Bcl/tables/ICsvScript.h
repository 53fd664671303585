#pragma once
// A loaded CSV or TXT table: rows of cells read as Variant values.
#include <boost/shared_ptr.hpp>

#include "IResource.h"
#include "Variant.h"

class ICsvRow {
public:
    // The cell; one shared empty value for a column outside the row.
    virtual Variant& operator[](int column) = 0;

protected:
    ~ICsvRow() {}
};

class ICsvScript : public IResource {
public:
    // The data rows, the comment row (row 0) included.
    virtual int Bound() const = 0;
    // Null outside 0 .. Bound() - 1.
    virtual ICsvRow* GetData(int row) = 0;
    virtual ICsvRow* operator[](int row) = 0;
};

typedef boost::shared_ptr<ICsvScript> ICsvScriptPtr;
