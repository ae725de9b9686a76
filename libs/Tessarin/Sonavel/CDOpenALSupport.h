#pragma once
// Audio-file decoding into one block of PCM that OpenAL takes as a buffer.
// Wave files are read as they are and must be 8- or 16-bit little-endian PCM;
// every other file is decoded and converted to 16-bit interleaved PCM at its
// own rate. Each reader answers a block from malloc (the caller frees it) and
// fills size, OpenAL format and frequency, or answers null and leaves them.
// Failures log a line beginning "MyGetOpenALAudioData".

#include <string>

// Chooses the reader by the path's extension: "wav" in any case, or none,
// goes to CDReadWavePCM, any other to CDReadConvertedPCM.
void* CDReadAudioFilePCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate);
void* CDReadWavePCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate);
void* CDReadConvertedPCM(const std::string& path, int* outDataSize, int* outDataFormat, int* outSampleRate);

// Sets OpenAL's mixer output rate where the implementation offers the
// extension; OpenAL Soft does not, and then this does nothing.
void CDSetMixerOutputRate(double sampleRate);
