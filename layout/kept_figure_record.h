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

    double GetElevation() const override { return 0; }
    /** Returns 999 for an accessory figure's record, as accessory figures answer; else 0. */
    double GetHeight() const override;
    void SetElevation(float) override {}
    void SetHeight(float) override {}
    /** @throws EKavroError "Range check error": a kept record has no points */
    TCoord GetPoint(int32_t index) const override;
    /** Does nothing: a kept record has no points. */
    void SetPoint(int32_t, const TCoord &) override {}
    TCoord GetCenter() const override { return TCoord{}; }
    std::unique_ptr<TFigure> CreateCopy() const override;
    /** Draws nothing: the record is not understood. */
    void Draw(const TDrawContext &) const override {}
    void DrawHandles(const TDrawContext &, int32_t) const override {}
    /** Builds nothing. */
    void Build3D(const TBuild3DContext &, TSceneObject *) const override {}
    void Move(float, float) override {}
    void Rotate(float) override {}
    void RotateAround(const TCoord &, float) override {}
    /** Returns true, as every figure kind answers; mirroring leaves the record as it is. */
    bool CanMirror() const override { return true; }
    void Mirror(bool, double) override {}
    void GetBounds(double &minX, double &minY, double &maxX, double &maxY) const override;
    void GetScreenRegion(const TPlanView *, TRegions &regions) const override { regions.clear(); }
    void GetTerrainRegion(TRegions &regions, float) const override { regions.clear(); }
    int32_t PointCount() const override { return 0; }
    /** Returns the record lines as they were read, each after `indent` more blanks and ended by CR LF;
     *  the textures named by accessory lines go into the write's state, so that their pictures are
     *  embedded with the plan. */
    QString SaveToStream(int32_t indent, TPlanWriteState &state) const override;
    /** Returns the class the record's key names ("TFigText2D", "TFigAcc", "TFigRoof"; Other for the
     *  rest). */
    TFigureClass FigureClass() const override;
    /** Compares the record lines besides what every figure compares. */
    bool SameAs(const TFigure &other) const override
    {
        return SameFigure(other) && RecordLines == static_cast<const TKeptFigureRecord &>(other).RecordLines;
    }

private:
    QStringList RecordLines;
};

/** Returns whether a line key begins a figure record ("TFigRect", "TFigHCylinder", "TFigRamp",
 *  "TFigVCylinder", "TFigRoof", "TFigPolygon", "TFigText2D", "TFigGroup", "TFigAcc"). */
bool IsFigureKey(const QString &key);
/** IsFigureKey of a UTF-8 key. */
bool IsFigureKey(QByteArrayView key);
