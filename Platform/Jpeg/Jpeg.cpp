// JPEG decoding on libjpeg-turbo's decompression API. libjpeg reports fatal errors through
// error_exit, which must not return; it longjmps back to the one frame that called setjmp, and
// that frame holds no C++ objects, so nothing is skipped. Cleanup is RAII in the caller.
#include <monthweave/Jpeg.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h uses size_t and FILE without declaring them, so it comes after the C headers.
#include <jerror.h>
#include <jpeglib.h>

namespace mw {

bool IsJpegData(const void* Data, size_t Size) {
  const auto* B = static_cast<const uint8_t*>(Data);
  return B && Size >= 3 && B[0] == 0xFF && B[1] == 0xD8 && B[2] == 0xFF;
}

namespace {

struct TJpegErrors {
  jpeg_error_mgr Pub;  // first member: libjpeg's pointer to it is a pointer to the whole
  std::jmp_buf Jump;
  char Reason[JMSG_LENGTH_MAX];
  // Set once every row is decoded: a missing end marker after that loses no pixels.
  bool RowsComplete;
};

TJpegErrors& ErrorsOf(j_common_ptr Info) { return *reinterpret_cast<TJpegErrors*>(Info->err); }

[[noreturn]] void ErrorExit(j_common_ptr Info) {
  TJpegErrors& E = ErrorsOf(Info);
  const int Code = Info->err->msg_code;
  // Without a backing store libjpeg reports a memory cap it cannot meet by naming the store.
  if (Code == JERR_NO_BACKING_STORE || Code == JERR_OUT_OF_MEMORY)
    std::snprintf(E.Reason, sizeof E.Reason, "decoding needs more memory than the decoding limit");
  else
    (*Info->err->format_message)(Info, E.Reason);
  std::longjmp(E.Jump, 1);
}

// Each scan of a progressive image passes over every coefficient again, so many scans make a
// small file decode for minutes. Files with more scans, or more work, than any camera or
// encoder writes are refused before the work is done.
[[noreturn]] void FailWork(j_common_ptr Info, const char* Reason) {
  TJpegErrors& E = ErrorsOf(Info);
  std::snprintf(E.Reason, sizeof E.Reason, "%s", Reason);
  std::longjmp(E.Jump, 1);
}

void FormatTooManyScans(char* Out, size_t Size, int64_t Scans) {
  std::snprintf(Out, Size, "%lld scans, more than the %d a JPEG may have",
                static_cast<long long>(Scans), MaxJpegScans);
}

void FormatTooMuchWork(char* Out, size_t Size, int64_t Scans, JDIMENSION W, JDIMENSION H) {
  std::snprintf(Out, Size,
                "%lld scans of %u x %u pixels need more decoding work than the limit allows",
                static_cast<long long>(Scans), static_cast<unsigned>(W), static_cast<unsigned>(H));
}

bool TooMuchWork(int64_t Scans, JDIMENSION W, JDIMENSION H) {
  return Scans * int64_t{W} * int64_t{H} > MaxJpegScanPixels;
}

void ProgressMonitor(j_common_ptr Info) {
  if (!Info->is_decompressor) return;
  auto* D = reinterpret_cast<j_decompress_ptr>(Info);
  const int64_t Scans = D->input_scan_number;
  char Reason[JMSG_LENGTH_MAX];
  if (Scans > MaxJpegScans) {
    FormatTooManyScans(Reason, sizeof Reason, Scans);
    FailWork(Info, Reason);
  }
  if (TooMuchWork(Scans, D->image_width, D->image_height)) {
    FormatTooMuchWork(Reason, sizeof Reason, Scans, D->image_width, D->image_height);
    FailWork(Info, Reason);
  }
}

// Warnings are kept, not printed. libjpeg recovers from corrupt data by padding what it lost
// (grey pixels, a fake end marker), so every warning that means lost image data fails the
// decode; those about metadata only leave the pixels whole. Once every row is decoded nothing
// that follows can lose a pixel.
bool LosesImageData(int Code) {
  return Code != JWRN_JFIF_MAJOR && Code != JWRN_ADOBE_XFORM && Code != JWRN_BOGUS_ICC;
}

void EmitMessage(j_common_ptr Info, int Level) {
  if (Level >= 0) return;  // trace output
  TJpegErrors& E = ErrorsOf(Info);
  ++Info->err->num_warnings;
  (*Info->err->format_message)(Info, E.Reason);
  if (!E.RowsComplete && LosesImageData(Info->err->msg_code)) std::longjmp(E.Jump, 1);
}

void OutputMessage(j_common_ptr Info) {
  TJpegErrors& E = ErrorsOf(Info);
  (*Info->err->format_message)(Info, E.Reason);
}

struct TJpegSession {
  jpeg_decompress_struct Info{};
  TJpegErrors Errors{};
  jpeg_progress_mgr Progress{};
  bool Created = false;
  int64_t Scans = 0;
  JDIMENSION Width = 0;
  JDIMENSION Height = 0;

  TJpegSession() = default;
  TJpegSession(const TJpegSession&) = delete;
  TJpegSession& operator=(const TJpegSession&) = delete;
  ~TJpegSession() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
};

// The number of start-of-scan markers in the file, found by walking its marker segments and
// skipping each scan's entropy-coded data (where a 0xFF byte is followed by 0x00 or a restart
// marker). Counted before decoding, so a scan bomb is refused without its cost.
int64_t CountScans(const uint8_t* Data, size_t Size) {
  int64_t Scans = 0;
  size_t At = 2;  // after the start-of-image marker
  while (At + 1 < Size) {
    if (Data[At] != 0xFF) {
      ++At;  // stray bytes between segments
      continue;
    }
    const uint8_t Marker = Data[At + 1];
    if (Marker == 0xFF) {
      ++At;  // fill byte
      continue;
    }
    At += 2;
    if (Marker == 0xD9) break;  // end of image
    if (Marker == 0x00 || Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD7)) continue;
    if (At + 1 >= Size) break;
    At += (size_t{Data[At]} << 8) | Data[At + 1];
    if (Marker != 0xDA) continue;
    ++Scans;
    while (At + 1 < Size && !(Data[At] == 0xFF && Data[At + 1] != 0x00 &&
                              (Data[At + 1] < 0xD0 || Data[At + 1] > 0xD7)))
      ++At;
  }
  return Scans;
}

// What libjpeg keeps in memory for an image read in several scans (progressive, or its
// components in separate scans): every coefficient of every block, two bytes each. Known from
// the header, so the need is refused before the bitmap is made.
int64_t CoefficientBytes(const jpeg_decompress_struct& Info) {
  if (!Info.progressive_mode && Info.comps_in_scan >= Info.num_components) return 0;
  int64_t Bytes = 0;
  for (int C = 0; C < Info.num_components; ++C) {
    const jpeg_component_info& Comp = Info.comp_info[C];
    const auto Blocks = [](int64_t Size, int Factor, int MaxFactor) {
      const int64_t Units = (Size * Factor + int64_t{MaxFactor} * 8 - 1) / (int64_t{MaxFactor} * 8);
      return (Units + Factor - 1) / Factor * Factor;  // whole MCUs
    };
    Bytes += Blocks(Info.image_width, Comp.h_samp_factor, Info.max_h_samp_factor) *
             Blocks(Info.image_height, Comp.v_samp_factor, Info.max_v_samp_factor) * 64 * 2;
  }
  return Bytes;
}

enum TDecodeResult { drDecoded, drLibraryError, drTooLarge, drNoProgress, drTooMuchWork };

// The setjmp frame: only trivially destructible locals may live here. A C++ exception from
// the bitmap (out of memory) passes straight up, as no libjpeg frame is between.
TDecodeResult RunDecoder(TJpegSession& S, const uint8_t* Data, size_t Size, TBitmap& Out) {
  S.Info.err = jpeg_std_error(&S.Errors.Pub);
  S.Errors.Pub.error_exit = ErrorExit;
  S.Errors.Pub.emit_message = EmitMessage;
  S.Errors.Pub.output_message = OutputMessage;
  if (setjmp(S.Errors.Jump)) return drLibraryError;

  jpeg_create_decompress(&S.Info);
  S.Created = true;
  S.Progress.progress_monitor = ProgressMonitor;
  S.Info.progress = &S.Progress;
  jpeg_mem_src(&S.Info, Data, static_cast<unsigned long>(Size));
  jpeg_read_header(&S.Info, TRUE);
  S.Scans = CountScans(Data, Size);
  if (S.Scans > MaxJpegScans) {
    FormatTooManyScans(S.Errors.Reason, sizeof S.Errors.Reason, S.Scans);
    return drTooMuchWork;
  }
  if (TooMuchWork(S.Scans, S.Info.image_width, S.Info.image_height)) {
    FormatTooMuchWork(S.Errors.Reason, sizeof S.Errors.Reason, S.Scans, S.Info.image_width,
                      S.Info.image_height);
    return drTooMuchWork;
  }

  const bool Cmyk = S.Info.jpeg_color_space == JCS_CMYK || S.Info.jpeg_color_space == JCS_YCCK;
  S.Info.out_color_space = Cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&S.Info);
  S.Width = S.Info.output_width;
  S.Height = S.Info.output_height;
  const int64_t Stride = (int64_t{S.Width} * 3 + 3) & ~int64_t{3};
  if (Stride * S.Height > MaxDecodedImageBytes) return drTooLarge;
  if (Stride * S.Height + CoefficientBytes(S.Info) > MaxDecodedImageBytes) {
    std::snprintf(S.Errors.Reason, sizeof S.Errors.Reason,
                  "decoding needs more memory than the decoding limit");
    return drTooMuchWork;
  }

  Out.SetPixelFormat(pf24bit);
  Out.SetSize(static_cast<int32_t>(S.Width), static_cast<int32_t>(S.Height));
  // Progressive images keep every coefficient in memory beside the bitmap; the two together
  // stay within the limit, and a larger need is an error rather than an allocation.
  S.Info.mem->max_memory_to_use = static_cast<long>(std::max(
      MaxDecodedImageBytes - Stride * static_cast<int64_t>(S.Height), int64_t{1024} * 1024));
  jpeg_start_decompress(&S.Info);
  JSAMPARRAY CmykRow = Cmyk ? (*S.Info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&S.Info),
                                                          JPOOL_IMAGE, S.Width * 4, 1)
                            : nullptr;
  while (S.Info.output_scanline < S.Info.output_height) {
    uint8_t* Dest = Out.ScanLine(static_cast<int32_t>(S.Info.output_scanline));
    JSAMPROW Row = Cmyk ? CmykRow[0] : Dest;
    if (jpeg_read_scanlines(&S.Info, &Row, 1) != 1) return drNoProgress;
    if (Cmyk) {
      // Adobe writes CMYK inverted, so each channel times K is already the light that remains.
      for (JDIMENSION X = 0; X < S.Width; ++X, Dest += 3) {
        const uint8_t* P = Row + X * 4;
        Dest[0] = static_cast<uint8_t>(P[2] * P[3] / 255);
        Dest[1] = static_cast<uint8_t>(P[1] * P[3] / 255);
        Dest[2] = static_cast<uint8_t>(P[0] * P[3] / 255);
      }
    }
  }
  S.Errors.RowsComplete = true;
  jpeg_finish_decompress(&S.Info);
  return drDecoded;
}

}  // namespace

TJPEGImage::TJPEGImage() : FBitmap(std::make_unique<TBitmap>()) {
  FBitmap->SetPixelFormat(pf24bit);
}

TJPEGImage::~TJPEGImage() = default;

std::unique_ptr<TGraphic> TJPEGImage::Clone() const {
  auto Copy = std::make_unique<TJPEGImage>();
  Copy->FBitmap->Assign(FBitmap.get());
  return Copy;
}

void TJPEGImage::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* J = dynamic_cast<TJPEGImage*>(Source)) {
    FBitmap->Assign(J->FBitmap.get());
    Changed();
    return;
  }
  TGraphic::Assign(Source);
}

void TJPEGImage::LoadFromMemory(const void* Data, size_t Size, const String& Name) {
  if (!IsJpegData(Data, Size)) throw EInvalidGraphic(Name + ": not a JPEG file");
  auto Decoded = std::make_unique<TBitmap>();
  TJpegSession Session;
  switch (RunDecoder(Session, static_cast<const uint8_t*>(Data), Size, *Decoded)) {
    case drDecoded: break;
    case drLibraryError:
    case drTooMuchWork: throw EInvalidGraphic(Name + ": " + Session.Errors.Reason);
    case drTooLarge:
      throw EInvalidGraphic(Name + ": image of " + IntToStr(Session.Width) + " x " +
                            IntToStr(Session.Height) + " pixels exceeds the decoding limit");
    case drNoProgress: throw EInvalidGraphic(Name + ": the decoder stopped before the last row");
  }
  FBitmap = std::move(Decoded);
  Changed();
}

}  // namespace mw
