#include "ui/logo_image.h"

#include "ui/pictures.h"

#include <QPainter>
#include <QPixmap>

namespace netvora {

LogoImage::LogoImage(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

bool LogoImage::LoadLogo(const QString &path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return false;
    m_picture = picture;
    m_showsBanner = false;
    ShowPicture();
    return true;
}

void LogoImage::ShowPicture()
{
    setPixmap(m_picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void LogoImage::resizeEvent(QResizeEvent *event)
{
    // The picture follows the control's size (the Simple 2 view is narrower than the banner).
    if (m_showsBanner)
        setPixmap(QPixmap()); // drawn again at the next paint
    else
        ShowPicture();
    QLabel::resizeEvent(event);
}

void LogoImage::paintEvent(QPaintEvent *event)
{
    if (m_showsBanner && pixmap().isNull())
        setPixmap(BannerPicture(size())); // the first paint draws the banner once
    QLabel::paintEvent(event);
}

} // namespace netvora
