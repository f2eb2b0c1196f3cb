// Decoded RGBA8 pixels kept in the buffer the decoder allocated, so a large
// image is never copied between decoding and upload.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

class ImagePixels {
public:
    ImagePixels() = default;
    // Takes a buffer of `size` bytes that std::free releases (malloc,
    // aligned_alloc, stb_image's own); freed with free.
    static ImagePixels adopt(uint8_t* data, size_t size) {
        ImagePixels p;
        p.data_ = data;
        p.size_ = data ? size : 0;
        return p;
    }
    // Copies are deep (a copied content record keeps its own pixels).
    ImagePixels(const ImagePixels& other) { copy_from(other); }
    ImagePixels& operator=(const ImagePixels& other) {
        if (this != &other) {
            clear();
            copy_from(other);
        }
        return *this;
    }
    ImagePixels(ImagePixels&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    ImagePixels& operator=(ImagePixels&& other) noexcept {
        if (this != &other) {
            clear();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    ~ImagePixels() { clear(); }

    void clear() {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    uint8_t& operator[](size_t i) { return data_[i]; }
    const uint8_t& operator[](size_t i) const { return data_[i]; }

private:
    void copy_from(const ImagePixels& other) {
        if (other.size_ == 0) return;
        data_ = static_cast<uint8_t*>(std::malloc(other.size_));
        if (!data_) return;
        std::memcpy(data_, other.data_, other.size_);
        size_ = other.size_;
    }

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
};
