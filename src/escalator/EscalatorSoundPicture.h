#pragma once
// The drawing of the sound tab: an escalator seen from the side with the measuring positions
// 1 (upper landing), 2 (lower landing) and area 3 along the incline, where the additional
// positions lie, each 1,55 m ± 0,075 m above the steps.
#include <QPixmap>
#include <QSize>

QPixmap DrawEscalatorSoundPicture(const QSize& size);
