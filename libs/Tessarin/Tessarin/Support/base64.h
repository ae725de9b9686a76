#pragma once
// Base64 decoding (RFC 4648 alphabet, "=" padding).

// Decodes `inLength` bytes of base64 text into a new buffer (*out, freed with
// free()). Bytes outside the alphabet (line breaks, blanks) are skipped, the
// first "=" ends the text, and one to three characters left over without
// padding are dropped. Returns the number of decoded bytes; on an incomplete
// final group ("x=") returns 0 with *out set to NULL. An empty text gives 0
// bytes and a 1-byte buffer.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);
