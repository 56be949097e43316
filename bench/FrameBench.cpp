// Benchmarks of the display unit protocol's pure work per exchange: building a frame, its
// checksum and judging the acknowledgement, plus packing a picture from its drawing. These run
// once per request on the worker thread, so they must stay far below the line's own cost
// (about 2 ms per exchange at 57600 baud).
#include "DisplayUnit.h"
#include "FrameCodec.h"
#include "PicturePacker.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void titleLineFrame(benchmark::State &state)
{
    const std::string title(40, 'T');
    std::uint8_t frame[DisplayUnit::FrameBufferSize];
    for (auto _ : state) {
        const int count = frame_codec::buildText(frame, sizeof frame, title.c_str(), 0, 0, 0);
        frame[count] = frame_codec::checksum(frame, static_cast<std::size_t>(count));
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(titleLineFrame);

void fullFrameChecksum(benchmark::State &state)
{
    std::uint8_t frame[DisplayUnit::FrameBufferSize];
    for (int i = 0; i < DisplayUnit::FrameBufferSize; ++i)
        frame[i] = static_cast<std::uint8_t>(i * 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(frame_codec::checksum(frame, sizeof frame - 1));
}
BENCHMARK(fullFrameChecksum);

void acknowledgement(benchmark::State &state)
{
    const std::uint8_t ack[3] = { ' ', '6', 'e' };
    for (auto _ : state)
        benchmark::DoNotOptimize(frame_codec::acknowledges(ack, 0x6E));
}
BENCHMARK(acknowledgement);

void packPicture(benchmark::State &state)
{
    std::vector<std::string> lines(picture_packer::Rows, std::string(picture_packer::Columns, '.'));
    for (int x = 0; x < picture_packer::Columns; ++x)
        lines[x * 31 / 121][x] = '#';
    const char *rows[picture_packer::Rows];
    for (int y = 0; y < picture_packer::Rows; ++y)
        rows[y] = lines[y].c_str();
    for (auto _ : state)
        benchmark::DoNotOptimize(picture_packer::pack(rows));
}
BENCHMARK(packPicture);

} // namespace
