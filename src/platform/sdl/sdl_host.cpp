// The SDL2 host: window, events, audio device.
