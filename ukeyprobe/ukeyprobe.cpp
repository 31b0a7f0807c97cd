// Placeholder until the token check library is built: exports nothing yet.
