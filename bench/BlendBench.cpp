// The selection blend over a full-HD 24-bit bitmap, against copying the same bytes with memcpy.
#include <cstring>
#include <vector>

#include "Bench.h"
#include "Scenes.h"

using namespace mw;

namespace {

constexpr int32_t BlendWidth = 1920;
constexpr int32_t BlendHeight = 1080;

// A bitmap with every byte set, so the blend works on real values.
void FillPattern(TBitmap& Bitmap) {
  for (int32_t Y = 0; Y < Bitmap.Height(); ++Y) {
    uint8_t* Row = Bitmap.ScanLine(Y);
    for (int32_t X = 0; X < Bitmap.Width() * 3; ++X) Row[X] = static_cast<uint8_t>(X + 7 * Y);
  }
}

void BlendMonthweave(benchmark::State& State) {
  TBenchMonthweave MW(nullptr);
  TBitmap Bitmap;
  Bitmap.SetSize(BlendWidth, BlendHeight);
  Bitmap.SetPixelFormat(pf24bit);
  FillPattern(Bitmap);
  for (auto _ : State) {
    MW.AlphaBlend(&Bitmap, clSkyBlue);
    benchmark::DoNotOptimize(Bitmap.ScanLine(0));
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * int64_t{BlendWidth} * 3 * BlendHeight);
}

void BlendMemcpy(benchmark::State& State) {
  const size_t Bytes = size_t{BlendWidth} * 3 * BlendHeight;
  std::vector<uint8_t> From(Bytes, 0x5A), To(Bytes);
  for (auto _ : State) {
    std::memcpy(To.data(), From.data(), Bytes);
    benchmark::DoNotOptimize(To.data());
    benchmark::ClobberMemory();
  }
  State.SetBytesProcessed(State.iterations() * static_cast<int64_t>(Bytes));
}

}  // namespace

void RegisterBlendBenchmarks() {
  Configure(benchmark::RegisterBenchmark("AlphaBlend/Monthweave/1920x1080", BlendMonthweave));
  Configure(benchmark::RegisterBenchmark("AlphaBlend/memcpy/1920x1080", BlendMemcpy));
}
