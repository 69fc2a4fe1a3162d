#pragma once
// The font size dialog: six sizes to pick from; however it closes, the
// selected size is applied to both views and kept in the setting.
#include <QDialog>
#include <array>
#include <utility>

class QLabel;
class QRadioButton;

namespace font {
class FontSizeSetting;
}
namespace platform {
class Button3D;
class KeyPreview;
class TextBox;
} // namespace platform

namespace font {

// Shows the dialog modally over the main window; whichever way it closes,
// the selected size is applied to both views and stored in the setting.
void showFontDialog(QWidget* mainWindow, platform::TextBox& text2, platform::TextBox& text4,
                    FontSizeSetting& setting);

class frmfont : public QDialog {
    Q_OBJECT
public:
    frmfont(QWidget* mainWindow, platform::TextBox& text2, platform::TextBox& text4,
            FontSizeSetting& setting);
    ~frmfont() override;

    // Top-aligned with the main window and centred over it; the option of
    // the current setting selected.
    void load();

    QLabel* Label1 = nullptr;
    QRadioButton* Option1 = nullptr;          // 8
    QRadioButton* Option2 = nullptr;          // 9
    QRadioButton* Option3 = nullptr;          // 11
    QRadioButton* Option4 = nullptr;          // 12
    QRadioButton* Option5 = nullptr;          // 17
    QRadioButton* Option6 = nullptr;          // 20
    platform::Button3D* Command3D1 = nullptr; // O.K

    void done(int result) override;

private:
    // Each option with the size it stands for, in the order they are tested.
    std::array<std::pair<float, QRadioButton*>, 6> options() const;
    // Runs once, on every way of closing.
    void unload();

    QWidget* mainWindow_;
    platform::TextBox& text2_;
    platform::TextBox& text4_;
    FontSizeSetting& setting_;
    platform::KeyPreview* keyPreview_ = nullptr;
    bool unloaded_ = false;
};

} // namespace font
