#include "ui/logo_image.h"

#include "ui/pictures.h"

#include <QPainter>
#include <QPixmap>

namespace netvora {

LogoImage::LogoImage(QWidget *parent) : QLabel(parent) {}

bool LogoImage::LoadLogo(const QString &path)
{
    const QPixmap picture(path);
    if (picture.isNull())
        return false;
    setPixmap(picture.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_showsBanner = false;
    return true;
}

void LogoImage::paintEvent(QPaintEvent *event)
{
    if (m_showsBanner && pixmap().isNull())
        setPixmap(BannerPicture(size())); // the first paint draws the banner once
    QLabel::paintEvent(event);
}

} // namespace netvora
