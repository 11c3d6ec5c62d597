// The drawing surface: settings that persist, the ordered record with the
// settings in force, the fixed text metrics and the printed record.
#include "common/drawingsurface.h"
#include "common/tests/support/testenvironment.h"

#include <QtTest>

using common::DrawingItem;
using common::DrawingSurface;
using common::FillStyle;
using common::SurfaceFont;

namespace {

// Metrics that answer a fixed size, to see which metrics a surface uses.
class ConstantMetrics final : public common::TextMetrics
{
public:
    // Text and font are both ignored, so a width of 11 or a height of 7 can come only from these
    // metrics. The fixed ones would give 240 for two characters at size 200.
    QSizeF measure(const QString &, const SurfaceFont &) const override { return { 11.0, 7.0 }; }
};

} // namespace

// Each slot builds its own surface, so no setting carries over from one test to the next. What the
// tests do share is the installed text metrics, and the one slot that installs some leaves the
// fixed ones in force at its end. Slots ending in _data supply the rows for the slot of the same
// name.
class TestDrawingSurface : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void itemsCarryTheSettingsInForce();
    void clearKeepsTheSettings();
    void extentsFollowTheSizeUntilSet();
    void fixedMetrics_data();
    void fixedMetrics();
    void textIsCentredOnItsPosition();
    void recordPrintsOneLinePerItem();
    void installedMetricsMeasureNewSurfaces();
    void lineOnKeepsTheLastEndPoint();
    void pointList_data();
    void pointList();
    void leftAlignedTextStartsAtItsPosition();
    void penSettingsShowOnlyWhenSet();
};

// Settings are changed between the draws and the items are read only at the end. An item that
// looked its settings up on the surface, instead of keeping those in force when it was drawn,
// would show the later values and fail.
void TestDrawingSurface::itemsCarryTheSettingsInForce()
{
    DrawingSurface surface;
    surface.setLineColor(common::vbRed);
    surface.setFillColor(common::rgbColor(210, 220, 230));
    surface.setFillStyle(FillStyle::DownwardDiagonal);
    surface.setFont({ QStringLiteral("Verdana"), 240.0, true, false });
    surface.setTextColor(common::rgbColor(1, 2, 3));
    surface.setTextAngle(90.0);
    // The first four numbers are two opposite corners, not a corner and a size: 10,20 to 110,70 is
    // kept as a rectangle 100 wide and 50 high. The last two round the corners.
    surface.drawRectangle(10.0, 20.0, 110.0, 70.0, 2.0, 3.0);

    // Only what changes changes; the rest stays for the next item.
    surface.setFillStyle(FillStyle::Transparent);
    // These two calls replace one part of the font each, so the name Verdana and the first flag
    // must survive from the setFont call above.
    surface.setFontItalic(true);
    surface.setFontSize(100.0);
    // The position has to be set before the text is written, as the item takes the position in
    // force at that moment.
    surface.setTextPosition(500.0, 40.0);
    surface.writeText(QStringLiteral("abc"));
    // Without the last two arguments the corners are square, even though the first rectangle had
    // rounded ones: corner sizes belong to the call and are not a setting that persists.
    surface.drawRectangle(0.0, 0.0, 5.0, 5.0);

    const QList<DrawingItem> &items = surface.items();
    QCOMPARE(items.size(), 3);

    const DrawingItem &box = items.at(0);
    QCOMPARE(box.kind, DrawingItem::Kind::Rectangle);
    QCOMPARE(box.rect, QRectF(10.0, 20.0, 100.0, 50.0));
    QCOMPARE(box.cornerWidth, 2.0);
    QCOMPARE(box.cornerHeight, 3.0);
    QCOMPARE(box.lineColor, common::vbRed);
    QCOMPARE(box.fillColor, common::rgbColor(210, 220, 230));
    QCOMPARE(box.fillStyle, FillStyle::DownwardDiagonal);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(box.font, (SurfaceFont { QStringLiteral("Verdana"), 240.0, true, false }));
    QCOMPARE(box.textColor, common::rgbColor(1, 2, 3));
    QCOMPARE(box.textAngle, 90.0);

    const DrawingItem &text = items.at(1);
    QCOMPARE(text.kind, DrawingItem::Kind::Text);
    QCOMPARE(text.text, QStringLiteral("abc"));
    QCOMPARE(text.position, QPointF(500.0, 40.0));
    QCOMPARE(text.fillStyle, FillStyle::Transparent);
    QCOMPARE(text.font, (SurfaceFont { QStringLiteral("Verdana"), 100.0, true, true }));
    QCOMPARE(text.lineColor, common::vbRed);
    QCOMPARE(text.textAngle, 90.0);

    const DrawingItem &second = items.at(2);
    QCOMPARE(second.cornerWidth, 0.0);
    QCOMPARE(second.fillStyle, FillStyle::Transparent);
    // A transparent style leaves the fill colour as it was, so going back to a visible style needs
    // no new colour.
    QCOMPARE(second.fillColor, common::rgbColor(210, 220, 230));
}

void TestDrawingSurface::clearKeepsTheSettings()
{
    DrawingSurface surface;
    surface.setDrawingSize(8505.0, 5670.0);
    // The extents differ from the drawing size on purpose. If clear dropped them, the surface
    // would answer 8505 by 5670 again and the check below would fail.
    surface.setCoordinateExtents(0.0, 0.0, 100.0, 50.0);
    surface.setLineColor(common::vbRed);
    surface.setFontName(QStringLiteral("Verdana"));
    surface.setTextPosition(1.0, 2.0);
    surface.drawRectangle(0.0, 0.0, 1.0, 1.0);
    surface.clear();

    QVERIFY(surface.items().isEmpty());
    QCOMPARE(surface.drawingWidth(), 8505.0);
    QCOMPARE(surface.drawingHeight(), 5670.0);
    QCOMPARE(surface.coordinateExtents(), QRectF(0.0, 0.0, 100.0, 50.0));
    QCOMPARE(surface.lineColor(), common::vbRed);
    QCOMPARE(surface.font().name, QStringLiteral("Verdana"));
    QCOMPARE(surface.textPosition(), QPointF(1.0, 2.0));
}

// Extents have two states: never set, when they are the drawing size with its origin at 0,0, and
// set, when they no longer depend on the size.
void TestDrawingSurface::extentsFollowTheSizeUntilSet()
{
    DrawingSurface surface;
    surface.setDrawingSize(1000.0, 500.0);
    QCOMPARE(surface.coordinateExtents(), QRectF(0.0, 0.0, 1000.0, 500.0));
    // The values equal those already in force, so nothing visible changes here. The call itself
    // fixes the extents, which shows only once the size changes.
    surface.setCoordinateExtents(0.0, 0.0, 1000.0, 500.0);
    // Halving the size leaves set extents alone: the picture paints at half size.
    surface.setDrawingSize(500.0, 250.0);
    QCOMPARE(surface.coordinateExtents(), QRectF(0.0, 0.0, 1000.0, 500.0));
}

void TestDrawingSurface::fixedMetrics_data()
{
    // Expected sizes follow from 0.6 of the font size for each character and 1.2 of it for the
    // height.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");

    // 10 × 0.6 × 375.25 = 2251.5 wide and 1.2 × 375.25 = 450.3 high.
    QTest::newRow("ten characters at 375.25") << QStringLiteral("AF: 57,5 %") << 375.25 << 2251.5 << 450.3;
    // 13 characters × 0.6 × 300 = 2340. Counting UTF-8 bytes would give 15 and so 2700, because
    // the euro sign takes three.
    QTest::newRow("euro sign is one character")
        << QStringLiteral(" 150.000,00 €") << 300.0 << 2340.0 << 360.0;
    QTest::newRow("accented letters") << QStringLiteral("Gráfico año") << 200.0 << 1320.0 << 240.0;
    QTest::newRow("empty text has a line's height") << QString() << 200.0 << 0.0 << 240.0;
}

void TestDrawingSurface::fixedMetrics()
{
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(double, width);
    QFETCH(double, height);

    // The metrics are passed in, so the result does not depend on which ones are installed. The
    // tolerance in the checks is needed because factors such as 0.6 have no exact binary form.
    DrawingSurface surface(common::fixedTextMetrics());
    surface.setFontSize(size);
    QVERIFY2(qAbs(surface.textWidth(text) - width) < 1e-9,
             qPrintable(QString::number(surface.textWidth(text))));
    QVERIFY2(qAbs(surface.textHeight(text) - height) < 1e-9,
             qPrintable(QString::number(surface.textHeight(text))));
}

void TestDrawingSurface::textIsCentredOnItsPosition()
{
    DrawingSurface surface(common::fixedTextMetrics());
    surface.setFontSize(100.0);
    surface.setTextPosition(1000.0, 300.0);
    surface.writeText(QStringLiteral("abcd"));
    // 4 × 60 wide, 120 high, centred on x = 1000, its top at y = 300.
    QCOMPARE(surface.items().constFirst().rect, QRectF(880.0, 300.0, 240.0, 120.0));
}

void TestDrawingSurface::recordPrintsOneLinePerItem()
{
    DrawingSurface surface(common::fixedTextMetrics());
    // The extra digits of the height are there to be rounded away: the record prints 3175.2.
    surface.setDrawingSize(4536.0, 3175.2000122);
    surface.setCoordinateExtents(0.0, 0.0, 9072.0, 6350.4);
    surface.setFillColor(common::rgbColor(225, 240, 210));
    surface.drawRectangle(283.5, 283.5, 3118.5, 3543.75, 2.0, 2.0);
    surface.setFillStyle(FillStyle::Transparent);
    surface.setTextColor(common::vbRed);
    surface.setFontSize(300.0);
    surface.setTextPosition(4536.0, 3606.4);
    // 13 characters at size 300 give the 2340 by 360 in the record. The quotes in the text are
    // printed with a backslash, so that they differ from those that enclose it.
    surface.writeText(QStringLiteral("C.C.: \"7,5\" %"));

    // The first line describes the surface, so item n is on line n + 1. Rectangles print their two
    // corners, not a width and height, and text prints its position and measured size. Colours are
    // red, green and blue in hex: 225, 240, 210 is #e1f0d2. The rectangle still shows the default
    // font, Arial 200, because the size was changed after it was drawn.
    const QStringList expected {
        QStringLiteral("surface 4536 3175.2 extents 0 0 9072 6350.4"),
        QStringLiteral("rect 283.5 283.5 3118.5 3543.75 corners 2 2 line #000000 fill #e1f0d2 style 0 "
                       "font \"Arial\" 200 text #000000 angle 0"),
        QStringLiteral("text 4536 3606.4 \"C.C.: \\\"7,5\\\" %\" size 2340 360 line #000000 fill #e1f0d2 "
                       "style 1 font \"Arial\" 300 text #ff0000 angle 0"),
    };
    QCOMPARE(surface.record(), expected);
}

void TestDrawingSurface::installedMetricsMeasureNewSurfaces()
{
    // Made before any metrics are installed, this surface uses the fixed ones, and at the default
    // font size of 200 two characters measure 240. It is asked again below while others are
    // installed.
    DrawingSurface before;
    QCOMPARE(before.textWidth(QStringLiteral("ab")), 0.6 * 200.0 * 2);
    {
        // The block ends the life of these metrics while the test still runs, so that their
        // uninstalling can be seen. The surface inside is declared after them and is therefore
        // destroyed first.
        ConstantMetrics metrics;
        // The call returns what was installed before. Null means nothing was, with the fixed
        // metrics serving as the default.
        QCOMPARE(common::setTextMetrics(&metrics), nullptr);
        DrawingSurface surface;
        QCOMPARE(surface.textWidth(QStringLiteral("ab")), 11.0);
        QCOMPARE(surface.textHeight(QStringLiteral("ab")), 7.0);
        // A surface keeps the metrics it was made with.
        QCOMPARE(before.textWidth(QStringLiteral("ab")), 240.0);
    }
    // Destroyed metrics uninstall themselves.
    QCOMPARE(&common::textMetrics(), static_cast<common::TextMetrics *>(&common::fixedTextMetrics()));
}

// A line on starts where the last line ended, also after a clear and with
// the pen in force then.
void TestDrawingSurface::lineOnKeepsTheLastEndPoint()
{
    DrawingSurface surface;
    surface.setPenWidth(25);
    surface.setPenStyle(common::PenStyle::Dot);
    surface.drawLine(10, 20, 30, 40);
    // The cleared line is gone from the items, but its end point 30,40 stays and becomes the start
    // of the next line on.
    surface.clear();
    surface.setPenWidth(0);
    surface.drawLineTo(50, 60);
    // Each line on moves the end point too, so this one starts at 50,60 and not at 30,40.
    surface.drawLineTo(70, 80);
    QCOMPARE(surface.items().size(), 2);
    QCOMPARE(surface.items().at(0).points, (QList<QPointF> { { 30, 40 }, { 50, 60 } }));
    QCOMPARE(surface.items().at(1).points, (QList<QPointF> { { 50, 60 }, { 70, 80 } }));
    QCOMPARE(surface.items().at(1).penStyle, common::PenStyle::Dot);
    QCOMPARE(surface.record().at(1), QStringLiteral("line 30,40 50,60 pen 0 2 line #000000"));
    QCOMPARE(surface.lastLineEnd(), QPointF(70, 80));
}

void TestDrawingSurface::pointList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("points");
    // Commas separate the points and spaces separate x from y. Spaces around a point and doubled
    // ones between its numbers do no harm.
    QTest::newRow("chart form") << QStringLiteral(" 850.5  5670, 3685.5  4252.5, 850.5  4725") << 3;
    QTest::newRow("negative") << QStringLiteral("-1.25 2,3 -4") << 2;
    QTest::newRow("empty point") << QStringLiteral(" 850.5  5670,, 1 2") << 0;
    QTest::newRow("empty") << QString() << 0;
    // The comma is read as the end of a point, not as a decimal sign. That leaves 850 without a y,
    // so the whole list is refused.
    QTest::newRow("comma decimal") << QStringLiteral("850,5 5670") << 0;
}

// A list with a point that cannot be read draws nothing.
void TestDrawingSurface::pointList()
{
    QFETCH(QString, text);
    QFETCH(int, points);
    DrawingSurface surface;
    surface.setFillStyle(FillStyle::Hatched);
    // The return value tells whether anything was drawn, and it must agree with the item count:
    // one shape for the whole list or none, never a part of it.
    QCOMPARE(surface.drawPolygon(text), points > 0);
    QCOMPARE(surface.items().size(), points > 0 ? 1 : 0);
    if (points > 0) {
        QCOMPARE(surface.items().first().points.size(), points);
        QCOMPARE(surface.items().first().kind, DrawingItem::Kind::Shape);
        QVERIFY(surface.record().at(1).endsWith(QStringLiteral(" style 7")));
    }
}

void TestDrawingSurface::leftAlignedTextStartsAtItsPosition()
{
    DrawingSurface surface(common::fixedTextMetrics());
    surface.setFontSize(100);
    surface.setTextAlignment(common::TextAlignment::Left);
    // The angle is given in tenths of a degree here, so 450 is kept as 45.
    surface.setTextAngleTenths(450);
    surface.setTextPosition(1000, 500);
    surface.writeText(QStringLiteral("abcd"));
    const DrawingItem &item = surface.items().first();
    // The left edge is the position itself, whereas centred text 240 wide would start at 880. The
    // rectangle is that of the unturned text, as the angle is kept apart.
    QCOMPARE(item.rect, QRectF(1000, 500, 240, 120));
    QCOMPARE(item.textAngle, 45.0);
    QVERIFY(surface.record().at(1).endsWith(QStringLiteral(" angle 45 align left")));
}

// Rectangles drawn with the default pen keep the record they always had.
void TestDrawingSurface::penSettingsShowOnlyWhenSet()
{
    // Both rectangles are the same, so the pen is all that can make their lines differ.
    DrawingSurface surface;
    surface.drawRectangle(0, 0, 10, 10);
    surface.setPenWidth(25);
    surface.drawRectangle(0, 0, 10, 10);
    QVERIFY(!surface.record().at(1).contains(QStringLiteral(" pen ")));
    // The width of 25 is followed by style 0, the one in force when no pen style has been set.
    QVERIFY(surface.record().at(2).endsWith(QStringLiteral(" pen 25 0")));
}

// The include after this line brings in the meta-object code of the class. It is needed because a
// Q_OBJECT class is declared in a source file and not in a header.
VENNICK_TEST_MAIN(TestDrawingSurface)
#include "tst_drawingsurface.moc"
