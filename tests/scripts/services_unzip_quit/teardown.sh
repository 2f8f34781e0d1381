#!/usr/bin/env bash
rm -rf dest huge.zip
