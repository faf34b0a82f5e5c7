#version 330 core
}{ main
