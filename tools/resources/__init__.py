"""Generators of the app package's resources; tools/make_resources.py runs them."""
