#pragma once

#include <filesystem>

class QWidget;

enum class LegacyConversion {
    // The book is not in the older Access format.
    NotLegacy,
    // The book was converted, here or meanwhile by another window or
    // program; the new one is in its place.
    Converted,
    // The Access book is as it was: the user declined, or converting failed
    // and the user has been told why.
    Kept,
};

// When the address book `file` is in the older Access (Jet) format, says so
// and offers to convert it now. Converting runs corvello-db from the
// program's folder, so that a damaged file can neither hang nor crash the
// program, with a progress dialog once it takes more than a moment; the
// Access book is kept, unchanged, under a new name that the user is told, and
// the converted book takes its name. Only the Access book itself is ever
// kept so; the converter ends with the program, however that ends.
LegacyConversion offerLegacyConversion(QWidget* parent, const std::filesystem::path& file);
