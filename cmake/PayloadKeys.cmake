# Filled in by the payload work.
