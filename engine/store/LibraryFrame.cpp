// Replaced by the library frame.
