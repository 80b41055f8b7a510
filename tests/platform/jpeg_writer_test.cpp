// The JPEG encoder: what it writes reads back at its size and colours, its progress rises to 100 %, and a
// picture that is not there fails with a reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include "platform/jpeg_writer.h"

TEST(JpegWriter, EncodesWhatReadsBackAndReportsRisingProgress)
{
    struct Case {
        int Width, Height;
        QImage::Format Format;
    };
    // Random sizes, odd ones too, in the formats a picture may come in.
    std::srand(17);
    // The fixed seed repeats the same sizes on each run with one C library. The third case has at
    // least 1200 x 900 = 1080000 pixels, so it always passes the one-million limit below, which
    // the others never reach.
    const Case cases[] = {
        {1, 1, QImage::Format_RGB32},
        {3 + std::rand() % 200, 5 + std::rand() % 300, QImage::Format_RGB888},
        {1200 + std::rand() % 700, 900 + std::rand() % 500, QImage::Format_RGB32},
        {17, 2000 + std::rand() % 100, QImage::Format_ARGB32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        QImage picture(c.Width, c.Height, c.Format);
        picture.fill(QColor(30, 140, 220));
        {
            // The inner scope ends the painter before the picture is handed to the encoder.
            QPainter painter(&picture);
            // The left part is rounded up: width 17 gives 9 yellow and 8 blue columns, and the 1 x
            // 1 picture is yellow all over.
            painter.fillRect(0, 0, (c.Width + 1) / 2, c.Height, QColor(240, 200, 40));
        }
        std::vector<int32_t> seen;
        const TJpegEncoding encoded = EncodeJpeg(picture, 75, [&](int32_t percent) { seen.push_back(percent); });
        ASSERT_FALSE(encoded.Bytes.isEmpty()) << encoded.Error.toStdString();
        // FF D8 is the marker that begins a JPEG stream.
        EXPECT_TRUE(encoded.Bytes.startsWith("\xff\xd8"));
        QBuffer buffer;
        buffer.setData(encoded.Bytes);
        QImageReader reader(&buffer, "jpg");
        const QImage back = reader.read();
        ASSERT_EQ(back.size(), picture.size());
        const QColor right = back.pixelColor(c.Width - 1, c.Height / 2);
        // JPEG is lossy and works in blocks, so in narrow pictures the two colours may run into
        // each other. Colours are compared only from 17 columns on, with 12 steps of tolerance.
        if (c.Width > 16) {
            EXPECT_NEAR(right.red(), 30, 12);
            EXPECT_NEAR(right.blue(), 220, 12);
            const QColor left = back.pixelColor(0, c.Height / 2);
            EXPECT_NEAR(left.red(), 240, 12);
            EXPECT_NEAR(left.green(), 200, 12);
        }
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), 100);
        for (size_t i = 1; i < seen.size(); ++i)
            EXPECT_GT(seen[i], seen[i - 1]);
        if (c.Width * c.Height > 1000000) {
            EXPECT_GT(seen.size(), 10u) << "a large picture reports its way";
        }
    }
    // Without a listener the bytes are the same.
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(EncodeJpeg(small, 75).Bytes, EncodeJpeg(small, 75, [](int32_t) {}).Bytes);
    EXPECT_NE(EncodeJpeg(small, 20).Bytes, EncodeJpeg(small, 95).Bytes) << "the quality is used";

    // A null QImage has no pixels, so the result carries only the reason.
    const TJpegEncoding none = EncodeJpeg(QImage(), 75);
    EXPECT_TRUE(none.Bytes.isEmpty());
    EXPECT_FALSE(none.Error.isEmpty());
}
