// Where each field of each packet starts, in bytes from the id byte. The
// same layouts in both directions unless the name says which side sends it.
#pragma once

enum PacketField {
    // 0 identification: the server's (name, message of the day) or the player's (name, "--").
    IDENTIFICATION_VERSION = 1,
    IDENTIFICATION_NAME = 2,
    IDENTIFICATION_MOTD = 66,  // the player sends "--" here
    IDENTIFICATION_USER_TYPE = 130,

    // 3 level data chunk
    LEVEL_DATA_COUNT = 1,  // 16 bits
    LEVEL_DATA_BYTES = 3,  // LEVEL_CHUNK_BYTES
    LEVEL_DATA_PERCENT = 1027,

    // 4 level finalize: 16 bits each; Y is the vertical size
    LEVEL_FINALIZE_X = 1,
    LEVEL_FINALIZE_Y = 3,
    LEVEL_FINALIZE_Z = 5,

    // 5 set block, from the player
    SET_BLOCK_CLIENT_X = 1,
    SET_BLOCK_CLIENT_Y = 3,
    SET_BLOCK_CLIENT_Z = 5,
    SET_BLOCK_CLIENT_MODE = 7,  // 0 destroyed, 1 placed
    SET_BLOCK_CLIENT_BLOCK = 8,

    // 6 set block, from the server
    SET_BLOCK_X = 1,
    SET_BLOCK_Y = 3,
    SET_BLOCK_Z = 5,
    SET_BLOCK_BLOCK = 7,

    // 7 spawn player: 1/32 block, signed 16 bits
    SPAWN_PLAYER_ID = 1,
    SPAWN_PLAYER_NAME = 2,
    SPAWN_PLAYER_X = 66,
    SPAWN_PLAYER_Y = 68,
    SPAWN_PLAYER_Z = 70,
    SPAWN_PLAYER_YAW = 72,
    SPAWN_PLAYER_PITCH = 73,

    // 8 position and orientation
    POSITION_ID = 1,
    POSITION_X = 2,
    POSITION_Y = 4,
    POSITION_Z = 6,
    POSITION_YAW = 8,
    POSITION_PITCH = 9,

    // 9 position and orientation update: signed byte steps
    MOVE_ROTATE_ID = 1,
    MOVE_ROTATE_DX = 2,
    MOVE_ROTATE_DY = 3,
    MOVE_ROTATE_DZ = 4,
    MOVE_ROTATE_YAW = 5,
    MOVE_ROTATE_PITCH = 6,

    // 10 position update
    MOVE_ID = 1,
    MOVE_DX = 2,
    MOVE_DY = 3,
    MOVE_DZ = 4,

    // 11 orientation update
    ROTATE_ID = 1,
    ROTATE_YAW = 2,
    ROTATE_PITCH = 3,

    // 12 despawn player
    DESPAWN_PLAYER_ID = 1,

    // 13 message
    MESSAGE_PLAYER_ID = 1,
    MESSAGE_TEXT = 2,

    // 14 disconnect
    DISCONNECT_REASON = 1,

    // 15 update user type
    USER_TYPE_VALUE = 1,
};
