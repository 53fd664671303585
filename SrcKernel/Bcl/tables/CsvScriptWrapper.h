#pragma once
// Row access to a loaded table (not owned).
#include "tables/ICsvScript.h"

class CsvScriptWrapper {
public:
    explicit CsvScriptWrapper(ICsvScript* table) : m_table(table) {}

    ICsvRow* operator[](int row) { return m_table ? (*m_table)[row] : nullptr; }
    int Bound() const { return m_table ? m_table->Bound() : 0; }

private:
    ICsvScript* m_table;
};
