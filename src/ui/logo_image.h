#pragma once
// The main window's logo control Image1: a loaded logo picture, or else the built-in banner,
// drawn when the control is first painted (not at start-up).

#include <QLabel>
#include <QPixmap>

namespace netvora {

class LogoImage : public QLabel
{
public:
    explicit LogoImage(QWidget *parent);

    // Loads a picture file; false (and the banner stays) when it is missing or unreadable.
    bool LoadLogo(const QString &path);
    bool ShowsBanner() const { return m_showsBanner; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ShowPicture();

    bool m_showsBanner = true;
    QPixmap m_picture; // the loaded logo, as read
};

} // namespace netvora
