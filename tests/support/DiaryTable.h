#pragma once

#include "Table.h"

// A small diary for the grid and model tests, kept in date order like the
// appointments: "Data" (date), "Testo" (textLength characters), "Conta".
inline TableDef diaryDef(int textLength)
{
    TableDef def;
    def.fileName = QStringLiteral("diario.db");
    def.sqlName = QStringLiteral("diario");
    def.fields = {{QStringLiteral("Data"), FieldType::Date, 0},
                  {QStringLiteral("Testo"), FieldType::String, textLength},
                  {QStringLiteral("Conta"), FieldType::SmallInt, 0}};
    def.sortField = 0;
    return def;
}
