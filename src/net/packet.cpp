// Packet lengths, texts and angles on the wire.
#include "net/packet.h"

#include <cstring>

// Holds the fixed packet sizes, converts text fields between space padding and zero termination,
// and turns angle bytes into degrees.
const int packetLengths[PACKET_ID_COUNT] = {131, 1, 1, 1028, 7, 9, 8, 74, 10, 7, 5, 4, 2, 66, 65, 2};

void Packet_readText(const uint8_t* field, char* out)
{
    int n = PACKET_TEXT_LENGTH;
    while (n > 0 && field[n - 1] == ' ') n--;
    memcpy(out, field, (size_t)n);
    out[n] = 0;
}

void Packet_writeText(uint8_t* field, const char* text)
{
    size_t n = strnlen(text, PACKET_TEXT_LENGTH);
    memcpy(field, text, n);
    memset(field + n, ' ', PACKET_TEXT_LENGTH - n);
}

float Packet_pitch(uint8_t b) { return (float)(int8_t)b * 360.0f / 256.0f; }

float Packet_localYaw(uint8_t b) { return (float)(int8_t)b * 360.0f / 256.0f; }

// Adding 128 wraps within the byte before the sign is taken: 0 becomes -128, so -180 degrees, and
// 192 becomes 64, so 90.
float Packet_remoteYaw(uint8_t b) { return (float)(int8_t)(uint8_t)(b + 128) * 360.0f / 256.0f; }
