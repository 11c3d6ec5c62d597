#pragma once

#include <QString>

class QWidget;

namespace common {

// The look of the companion programs' windows. A skin is a folder holding a
// description file (a small INI: [Aspecto] HojaDeEstilo names a Qt style sheet
// in the same folder) and that sheet. LoadSkin reads both; ApplyWindow gives
// the sheet to a window. A missing or unreadable skin leaves the windows as
// they are, without a message.
class SkinFramework
{
public:
    // The file names are matched without regard to case, as installed
    // files are.
    // False (and no skin) when the description or its sheet cannot be read,
    // or the description names a sheet outside its folder.
    bool LoadSkin(const QString &folder, const QString &descriptionFile);
    // Gives the loaded sheet to the window; nothing without a skin.
    void ApplyWindow(QWidget *window) const;

    bool loaded() const { return !m_styleSheet.isEmpty(); }
    QString styleSheet() const { return m_styleSheet; }

    // The framework's one integer option, which the programs set to 0;
    // stored, nothing reads it.
    int ApplyOptions = 0;

private:
    QString m_styleSheet;
};

} // namespace common
