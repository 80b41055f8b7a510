#pragma once
/** @file kept_figure_record.h A figure record the plan reader keeps as text: the program reads no
 *  figure kinds yet, so their records ride in the figure list unchanged and are written back as read. */
#include <memory>

#include <QByteArrayView>
#include <QStringList>

#include "figures/figure.h"

/**
 * A figure known only by its record lines (the class line and, for labels, groups and accessory
 * figures, the lines that belong to it). It has no outline: it is not drawn, hit or counted in the
 * plan's extents, and turning the plan leaves it where it was. Its layer and selection are its own.
 */
class TKeptFigureRecord : public TFigure {
public:
    /** Keeps the record lines as they stood in the text (without line ends and without the plan
     *  writer's layer line). */
    explicit TKeptFigureRecord(QStringList lines);

    /** Returns the record lines as read. */
    const QStringList &Lines() const { return RecordLines; }
    /** Returns the record lines as they were read, each ended by CR LF. */
    QString RecordText() const;

    double GetElevation() const override { return 0; }
    /** Returns 999 for an accessory figure's record, as accessory figures answer; else 0. */
    double GetHeight() const override;
    TCoord GetPoint(int32_t index) const override;
    std::unique_ptr<TFigure> CreateCopy() const override;
    void RotateAround(const TCoord &, double) override {}
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override;
    void GetScreenRegion(bool, TRegions &regions) const override { regions.clear(); }
    int32_t PointCount() const override { return 0; }
    /** Returns the class the record's key names ("TFigText2D", "TFigAcc"; Other for the rest). */
    TFigureClass FigureClass() const override;

private:
    QStringList RecordLines;
};

/** Returns whether a line key begins a figure record ("TFigRect", "TFigHCylinder", "TFigRamp",
 *  "TFigVCylinder", "TFigRoof", "TFigPolygon", "TFigText2D", "TFigGroup", "TFigAcc"). */
bool IsFigureKey(const QString &key);
/** IsFigureKey of a UTF-8 key. */
bool IsFigureKey(QByteArrayView key);
