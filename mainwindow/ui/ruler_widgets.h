#pragma once
/** @file ruler_widgets.h The rulers framing the plan view: the top and left ruler boxes and the corner
 *  that shows the display unit. They read the screen's view and the mouse position; they keep nothing. */
#include <functional>

#include <QImage>
#include <QLabel>
#include <QWidget>

#include "foundation/plan_view.h"

/** One ruler's paint box ("PB_RulerTop" or "PB_RulerLeft"). */
class TRulerBox : public QWidget {
    Q_OBJECT
public:
    /** @param view the screen's view (the window's, outliving the ruler)
     *  @param viewLength the plan view's width (top) or height (left), pixels
     *  @param mouse the mouse along the ruler, plan-view pixels */
    TRulerBox(bool vertical, const TPlanView &view, std::function<int()> viewLength, std::function<int()> mouse,
              QWidget *parent);
    /** Returns the ruler's depth across its ticks, pixels, for its font. */
    int Depth() const;
    /** The marker picture drawn at the mouse ("Img_X" or "Img_Y"). */
    QImage Marker;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool Vertical;
    const TPlanView &View;
    std::function<int()> ViewLength;
    std::function<int()> Mouse;
};

/** Makes the small triangle pictures that mark the mouse on the rulers: pointing down (top ruler) or
 *  right (left ruler). */
QImage RulerMarkerPicture(bool vertical);

/** The corner between the rulers ("P_Ruler_Corner"): shows "mm" or "in" and is clicked to change it. */
class TRulerCorner : public QLabel {
    Q_OBJECT
public:
    explicit TRulerCorner(QWidget *parent);
    /** Shows the current display unit and its hint. */
    void ShowUnit();
signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
