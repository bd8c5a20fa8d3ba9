// korv._korv: libkorv6rn's C interface for Python. A Reader opens a 6RN
// from a descriptor or a buffer and gives its pixels as a numpy array; a
// picture is written from any uint8 array of 3 or 4 channels. The GIL is
// released whenever the library runs: it reads only the descriptor or the
// buffer held here, never a Python object. Which kind of source a Python
// value is, the header's checks and the bomb rule are korv/__init__.py's.
#include <fcntl.h>
#include <korv6rn.h>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <unistd.h>

#include <korv6rn.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// Larger than any 6RN (65535 x 65535): the pixel rule is the caller's,
// applied to the header before a Reader is made.
constexpr uint64_t kAnyPicture = uint64_t(1) << 32;

// A failure of the library as the Python exception its kind calls for.
[[noreturn]] void Raise(korv6rn_status status, const char* text) {
  const std::string message = (text != nullptr && *text != '\0')
                                  ? std::string(text)
                                  : std::string(korv6rn_status_text(status));
  switch (status) {
    case KORV6RN_ERROR_READ:
    case KORV6RN_ERROR_WRITE:
    case KORV6RN_ERROR_CHANGED:
      PyErr_SetString(PyExc_OSError, message.c_str());
      break;
    case KORV6RN_ERROR_NO_MEMORY:
      PyErr_SetString(PyExc_MemoryError, message.c_str());
      break;
    default:
      PyErr_SetString(PyExc_ValueError, message.c_str());
  }
  throw py::error_already_set();
}

class Reader {
 public:
  // Opens a copy of the descriptor `fd`, read in place for the Reader's
  // life, or the bytes of `buffer` (held by the Reader). A failed open is
  // kept, not raised: status and error say why.
  static std::unique_ptr<Reader> FromFd(int fd) {
    auto reader = std::unique_ptr<Reader>(new Reader);
    reader->fd_ = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (reader->fd_ < 0) {
      PyErr_SetFromErrno(PyExc_OSError);
      throw py::error_already_set();
    }
    const korv6rn_options options{kAnyPicture, 0};
    korv6rn_reader* opened = nullptr;
    {
      py::gil_scoped_release unlocked;
      reader->status_ = korv6rn_open_fd(reader->fd_, KORV6RN_FORMAT_6RN, &options, &opened);
    }
    reader->Opened(opened);
    return reader;
  }

  static std::unique_ptr<Reader> FromBuffer(const py::buffer& bytes) {
    auto reader = std::unique_ptr<Reader>(new Reader);
    reader->buffer_.emplace(bytes.request());
    if (reader->buffer_->ndim != 1 || reader->buffer_->itemsize != 1 ||
        reader->buffer_->strides[0] != 1) {
      throw py::value_error("the bytes must be one contiguous run of bytes");
    }
    const korv6rn_options options{kAnyPicture, 0};
    korv6rn_reader* opened = nullptr;
    {
      py::gil_scoped_release unlocked;
      reader->status_ = korv6rn_open_memory(reader->buffer_->ptr, size_t(reader->buffer_->size),
                                            KORV6RN_FORMAT_6RN, &options, &opened);
    }
    reader->Opened(opened);
    return reader;
  }

  ~Reader() {
    reader_.reset();
    if (fd_ >= 0) close(fd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  int status() const { return status_; }
  std::string error() const { return korv6rn_reader_error(reader_.get()); }
  // Raises the failed open's exception.
  void RaiseError() const { Raise(korv6rn_status(status_), korv6rn_reader_error(reader_.get())); }

  py::dict info() const {
    korv6rn_info info{};
    korv6rn_get_info(reader_.get(), &info);
    py::dict d;
    d["width"] = info.width;
    d["height"] = info.height;
    d["layout"] = info.layout;
    d["file_size"] = info.file_size;
    d["data_length"] = info.data_length;
    d["records"] = info.records;
    d["unused_bytes"] = info.unused_bytes;
    d["empty_runs"] = info.empty_runs;
    return d;
  }

  // From now on rows come at width x height, each pixel the average of
  // the area of the picture it covers.
  void SetOutputSize(uint32_t width, uint32_t height) {
    if (status_ != KORV6RN_OK) RaiseError();
    const korv6rn_status status = korv6rn_set_output_size(reader_.get(), width, height);
    if (status != KORV6RN_OK) Raise(status, korv6rn_reader_error(reader_.get()));
    outputWidth_ = width;
  }

  // The next `count` rows into the writable bytes `into`, packed, 3 bytes a
  // pixel, decoded without the GIL: a picture taken a few rows at a time.
  void ReadRows(const py::buffer& into, uint32_t count) {
    if (status_ != KORV6RN_OK) RaiseError();
    const py::buffer_info rows = into.request(true);
    const size_t stride = size_t(OutputWidth()) * 3;
    if (rows.ndim != 1 || rows.itemsize != 1 || rows.strides[0] != 1 ||
        size_t(rows.size) < stride * count) {
      throw py::value_error("no room for " + std::to_string(count) + " rows");
    }
    korv6rn_status status;
    {
      py::gil_scoped_release unlocked;
      status = korv6rn_read_rows(reader_.get(), static_cast<uint8_t*>(rows.ptr), stride, count);
    }
    if (status != KORV6RN_OK) Raise(status, korv6rn_reader_error(reader_.get()));
  }

  // The whole picture, H x W x 3, decoded without the GIL.
  py::array_t<uint8_t> Read() {
    if (status_ != KORV6RN_OK) RaiseError();
    korv6rn_info info{};
    korv6rn_get_info(reader_.get(), &info);
    py::array_t<uint8_t> pixels(
        {py::ssize_t(info.height), py::ssize_t(info.width), py::ssize_t(3)});
    uint8_t* rgb = pixels.mutable_data();
    korv6rn_status status;
    {
      py::gil_scoped_release unlocked;
      status = korv6rn_read_rows(reader_.get(), rgb, size_t(info.width) * 3, info.height);
    }
    if (status != KORV6RN_OK) Raise(status, korv6rn_reader_error(reader_.get()));
    return pixels;
  }

 private:
  Reader() = default;
  void Opened(korv6rn_reader* opened) {
    reader_.reset(opened);
    if (opened == nullptr) Raise(KORV6RN_ERROR_NO_MEMORY, nullptr);
  }

  // The width rows come at: the picture's, or the one set smaller.
  uint32_t OutputWidth() const {
    if (outputWidth_ != 0) return outputWidth_;
    korv6rn_info info{};
    korv6rn_get_info(reader_.get(), &info);
    return info.width;
  }

  korv6rn::Reader reader_;
  std::optional<py::buffer_info> buffer_;  // the bytes a memory reader reads
  uint32_t outputWidth_ = 0;               // once set smaller than the picture
  int fd_ = -1;                            // the copy of the descriptor a descriptor reader reads
  int status_ = KORV6RN_OK;
};

// Writes `pixels` (H x W x 3 or 4, uint8, any strides; a fourth channel is
// left out) as a 6RN to `fd`, or to memory when fd is -1, giving the bytes.
py::object Write(int fd, const py::array& pixels, bool encoded) {
  if (pixels.ndim() != 3 || (pixels.shape(2) != 3 && pixels.shape(2) != 4) ||
      !pixels.dtype().is(py::dtype::of<uint8_t>())) {
    throw py::value_error("the pixels must be a uint8 array of H x W x 3 or 4");
  }
  const py::ssize_t height = pixels.shape(0), width = pixels.shape(1);
  if (width < 1 || width > 65535 || height < 1 || height > 65535) {
    throw py::value_error("a 6RN is 1 to 65535 pixels wide and high, not " + std::to_string(width) +
                          " x " + std::to_string(height));
  }
  const py::ssize_t rowStride = pixels.strides(0), pixelStride = pixels.strides(1),
                    channelStride = pixels.strides(2);
  const auto* base = static_cast<const uint8_t*>(pixels.data());
  const int kind = encoded ? KORV6RN_WRITE_6RN_ENCODED : KORV6RN_WRITE_6RN_PLAIN;
  korv6rn::Writer writer;
  korv6rn_status status;
  {
    py::gil_scoped_release unlocked;
    korv6rn_writer* created = nullptr;
    status = fd >= 0 ? korv6rn_create_fd(fd, kind, uint32_t(width), uint32_t(height), &created)
                     : korv6rn_create_memory(kind, uint32_t(width), uint32_t(height), &created);
    writer.reset(created);
    // Rows packed as the library takes them go straight in; any other
    // layout is copied a row at a time.
    const bool packed = pixelStride == 3 && channelStride == 1;
    std::vector<uint8_t> row(packed ? 0 : size_t(width) * 3);
    for (py::ssize_t y = 0; status == KORV6RN_OK && y < height; ++y) {
      const uint8_t* line = base + y * rowStride;
      if (!packed) {
        for (py::ssize_t x = 0; x < width; ++x) {
          const uint8_t* pixel = line + x * pixelStride;
          for (int c = 0; c < 3; ++c) row[size_t(x) * 3 + c] = pixel[c * channelStride];
        }
        line = row.data();
      }
      status = korv6rn_write_rows(writer.get(), line, size_t(width) * 3, 1);
    }
    if (status == KORV6RN_OK) status = korv6rn_finish(writer.get());
  }
  if (writer == nullptr) Raise(KORV6RN_ERROR_NO_MEMORY, nullptr);
  if (status != KORV6RN_OK) Raise(status, korv6rn_writer_error(writer.get()));
  if (fd >= 0) return py::none();
  const void* bytes = nullptr;
  size_t size = 0;
  korv6rn_writer_bytes(writer.get(), &bytes, &size);
  return py::bytes(static_cast<const char*>(bytes), size);
}

}  // namespace

PYBIND11_MODULE(_korv, m) {
  m.doc() = "libkorv6rn's C interface for the korv package";
  m.def("library_version", [] { return std::string(korv6rn_version()); });
  py::class_<Reader>(m, "Reader")
      .def_static("from_fd", &Reader::FromFd, py::arg("fd"))
      .def_static("from_buffer", &Reader::FromBuffer, py::arg("bytes"))
      .def_property_readonly("status", &Reader::status)
      .def_property_readonly("error", &Reader::error)
      .def("raise_error", &Reader::RaiseError)
      .def("info", &Reader::info)
      .def("read", &Reader::Read)
      .def("set_output_size", &Reader::SetOutputSize, py::arg("width"), py::arg("height"))
      .def("read_rows", &Reader::ReadRows, py::arg("into"), py::arg("count"));
  m.def("write", &Write, py::arg("fd"), py::arg("pixels"), py::arg("encoded"));
}
